#pragma once
// The colours a child picks: the baby mode's swatches (their hover pictures and presses, in the
// place of the tab's window procedure), the multicolour blot again on the children's tab, and the
// children's palette picture Image2, shown at the window's scale. A pick is committed through
// the tool selector.
#include <QImage>
#include <QObject>
#include <QPoint>

class QLabel;

namespace panel {
class SwatchEvents;
class ToolSelector;
} // namespace panel

namespace app {

class Palettes : public QObject {
    Q_OBJECT
public:
    // The swatches stand on the tabs as the layout placed them.
    Palettes(QWidget* babyTab, QWidget* childrensTab, QLabel* palette, panel::ToolSelector& tools);

    // The swatches' and the palette's pictures at a scale of the window and a pixel ratio.
    void showAt(double scale, qreal ratio);
    // The colour under a point of the palette picture, committed; the palette names no colour.
    void pick(QPoint at, double scale);

private:
    panel::ToolSelector& m_tools;
    panel::SwatchEvents* m_swatchEvents;
    QLabel* m_label;
    QImage m_palette; // the picture at its designed size
};

} // namespace app
