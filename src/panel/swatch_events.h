#pragma once
// The baby-mode tab's watcher over its swatches: the hover picture while the pointer is over a
// plain swatch, the plain one when it leaves, and a press of any button selects the swatch.
#include "panel/palette.h"

#include <QObject>
#include <QPixmap>
#include <functional>

class QLabel;

namespace panel {

QPixmap swatchPixmap(const Swatch& swatch, bool hovered);

class SwatchEvents : public QObject {
    Q_OBJECT
public:
    using Choose = std::function<void(const Swatch&)>;
    SwatchEvents(QObject* parent, Choose choose);

    // Shows the swatch's normal picture and starts watching its control.
    void watch(QLabel* image);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Choose m_choose;
};

} // namespace panel
