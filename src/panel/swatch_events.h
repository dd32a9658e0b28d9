#pragma once
// The baby-mode tab's watcher over its swatches: the hover picture while the pointer is over a
// plain swatch, the plain one when it leaves, and a press of any button selects the swatch.
#include "panel/palette.h"

#include <QObject>
#include <QPixmap>
#include <functional>

class QLabel;

namespace panel {

// The swatch picture at a scale of the layout, for a screen of the given pixel ratio; the paper
// around the blot is see-through.
QPixmap swatchPixmap(const Swatch& swatch, bool hovered, double scale = 1, qreal pixelRatio = 1);

class SwatchEvents : public QObject {
    Q_OBJECT
public:
    using Choose = std::function<void(const Swatch&)>;
    SwatchEvents(QObject* parent, Choose choose);

    // Shows the swatch's normal picture in its control and starts watching it.
    void watch(QLabel* image, const Swatch& swatch);
    // The layout's scale changed: every watched swatch shows its picture at the new one.
    void setScale(double scale, qreal pixelRatio);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void show(QLabel* image, const Swatch& swatch, bool hovered) const;

    Choose m_choose;
    const Swatch* swatchOf(const QObject* image) const;

    std::vector<std::pair<QLabel*, const Swatch*>> m_watched;
    double m_scale = 1;
    qreal m_pixelRatio = 1;
};

} // namespace panel
