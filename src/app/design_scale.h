#pragma once
// The window is designed for a screen of about 1300 x 720 or more. On a smaller one (1024 x 768,
// a netbook) every control shrinks by one factor so that all of them stay on the screen and
// usable; the page area takes what is left. Each control keeps its designed size, place, icon
// size and font size in properties, and the setters below apply them at the window's current
// scale, so a size changed later (a side panel opening) is scaled the same way.
#include <QMargins>
#include <QRect>
#include <QSize>

class QAbstractButton;
class QLayout;
class QWidget;

namespace app::design {

// Narrowest and lowest client area that shows every control at its designed size.
inline constexpr QSize FullSize(1270, 680);
// Below this the controls would be too small for a child's hand; the window then scrolls off.
inline constexpr double SmallestScale = 0.5;

// The scale for a client area of the given size: 1 where the design fits, less where not.
double scaleFor(QSize client);
int scaled(int value, double scale);

double scaleOf(const QWidget* widget); // the scale its window uses now (1 before any apply)
bool isApplied(const QWidget* root);   // whether apply() has run on it

void fixedSize(QWidget* widget, QSize size);
void fixedWidth(QWidget* widget, int width);
void fixedHeight(QWidget* widget, int height);
void geometry(QWidget* widget, QRect rect);
void iconSize(QAbstractButton* button, QSize size);
void fontPixels(QWidget* widget, int pixels);
// Margins and spacing of the layout the widget owns.
void layoutSpacing(QWidget* owner, QMargins margins, int spacing);

// Re-applies every designed value under root at a new scale, and stores the scale on root.
void apply(QWidget* root, double scale);

} // namespace app::design
