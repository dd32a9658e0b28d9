/*
 * Keeps the designed measures of widgets as dynamic properties and turns them into real sizes by
 * one factor. A setter stores its unscaled number through record(), which applies the widget's
 * values at once at the scale of its window; apply() stores a new scale on the root and goes
 * through the whole tree again. Sizes are worked out from the stored numbers, not from the current
 * ones, so repeated rescaling adds up no rounding errors. Later setters find the scale only if
 * apply() was run on the widget's top-level window.
 */
#include "app/design_scale.h"

#include <QAbstractButton>
#include <QLayout>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace app::design {

namespace {

constexpr const char* ScaleKey = "designScale";
constexpr const char* SizeKey = "designSize";
constexpr const char* WidthKey = "designWidth";
constexpr const char* HeightKey = "designHeight";
constexpr const char* RectKey = "designRect";
constexpr const char* IconKey = "designIcon";
constexpr const char* FontKey = "designFont";
constexpr const char* MarginsKey = "designMargins";
constexpr const char* SpacingKey = "designSpacing";

QSize scaledSize(QSize s, double scale) {
    return {scaled(s.width(), scale), scaled(s.height(), scale)};
}

// A property that was never set is invalid and its step is skipped, so apply() can visit widgets
// that have no designed values.
void applyOne(QWidget* w, double scale) {
    if (const QVariant v = w->property(SizeKey); v.isValid())
        w->setFixedSize(scaledSize(v.toSize(), scale));
    if (const QVariant v = w->property(WidthKey); v.isValid())
        w->setFixedWidth(scaled(v.toInt(), scale));
    if (const QVariant v = w->property(HeightKey); v.isValid())
        w->setFixedHeight(scaled(v.toInt(), scale));
    if (const QVariant v = w->property(RectKey); v.isValid()) {
        const QRect r = v.toRect();
        w->setGeometry(scaled(r.x(), scale), scaled(r.y(), scale), scaled(r.width(), scale),
                       scaled(r.height(), scale));
    }
    if (const QVariant v = w->property(IconKey); v.isValid())
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            b->setIconSize(scaledSize(v.toSize(), scale));
    if (const QVariant v = w->property(FontKey); v.isValid()) {
        QFont f = w->font();
        // Text never goes below 8 pixels: 12 designed at scale 0.5 would be 6 and becomes 8.
        f.setPixelSize(std::max(8, scaled(v.toInt(), scale)));
        w->setFont(f);
    }
    if (const QVariant v = w->property(MarginsKey); v.isValid() && w->layout()) {
        const QRect m = v.toRect(); // left, top, right, bottom kept as a rect's four numbers
        w->layout()->setContentsMargins(scaled(m.x(), scale), scaled(m.y(), scale),
                                        scaled(m.width(), scale), scaled(m.height(), scale));
        w->layout()->setSpacing(scaled(w->property(SpacingKey).toInt(), scale));
    }
}

void record(QWidget* w, const char* key, const QVariant& value) {
    w->setProperty(key, value);
    applyOne(w, scaleOf(w));
}

} // namespace

double scaleFor(QSize client) {
    // The tighter side decides. For 1024 x 768 the width gives 0.806 and the height more than 1;
    // 0.806 is 51.6 of 64, rounded down to 51/64, about 0.797, so the result still fits.
    const double s = std::min({1.0, double(client.width()) / FullSize.width(),
                               double(client.height()) / FullSize.height()});
    // In 64ths, so that a window a pixel narrower does not lay everything out again.
    return std::max(SmallestScale, std::floor(s * 64) / 64);
}

int scaled(int value, double scale) {
    return int(std::lround(value * scale));
}

double scaleOf(const QWidget* widget) {
    // A widget not yet placed in its window is its own window here and gets 1; a later apply() on
    // the real window corrects it.
    const QVariant v = widget->window()->property(ScaleKey);
    return v.isValid() ? v.toDouble() : 1.0;
}

bool isApplied(const QWidget* root) {
    return root->property(ScaleKey).isValid();
}

void fixedSize(QWidget* widget, QSize size) {
    record(widget, SizeKey, size);
}
void fixedWidth(QWidget* widget, int width) {
    record(widget, WidthKey, width);
}
void fixedHeight(QWidget* widget, int height) {
    record(widget, HeightKey, height);
}
void geometry(QWidget* widget, QRect rect) {
    record(widget, RectKey, rect);
}
void iconSize(QAbstractButton* button, QSize size) {
    record(button, IconKey, size);
}
void fontPixels(QWidget* widget, int pixels) {
    record(widget, FontKey, pixels);
}
void layoutSpacing(QWidget* owner, QMargins margins, int spacing) {
    // Stored before the margins, because record() applies at once and the margins step reads the
    // spacing too.
    owner->setProperty(SpacingKey, spacing);
    record(owner, MarginsKey,
           QRect(margins.left(), margins.top(), margins.right(), margins.bottom()));
}

void apply(QWidget* root, double scale) {
    root->setProperty(ScaleKey, scale);
    // findChildren() does not include the root itself.
    applyOne(root, scale);
    for (QWidget* w : root->findChildren<QWidget*>())
        applyOne(w, scale);
}

} // namespace app::design
