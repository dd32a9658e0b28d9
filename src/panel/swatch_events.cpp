#include "panel/swatch_events.h"

#include <QBitmap>
#include <QEvent>
#include <QLabel>

namespace panel {

QPixmap swatchPixmap(const Swatch& swatch, bool hovered) {
    // Drawn transparently: the picture's lower-left colour (its white paper) lets the tab show.
    const QImage picture(swatchPicture(swatch, hovered));
    if (picture.isNull())
        return {};
    QPixmap pixmap = QPixmap::fromImage(picture);
    pixmap.setMask(QBitmap::fromImage(
        picture.createMaskFromColor(picture.pixel(0, picture.height() - 1), Qt::MaskInColor)));
    return pixmap;
}

SwatchEvents::SwatchEvents(QObject* parent, Choose choose)
    : QObject(parent)
    , m_choose(std::move(choose)) {}

void SwatchEvents::watch(QLabel* image) {
    if (const Swatch* s = swatchForControl(image->objectName()))
        image->setPixmap(swatchPixmap(*s, false));
    image->installEventFilter(this);
}

bool SwatchEvents::eventFilter(QObject* watched, QEvent* event) {
    auto* image = qobject_cast<QLabel*>(watched);
    const Swatch* swatch = image ? swatchForControl(image->objectName()) : nullptr;
    if (!swatch)
        return false;
    switch (event->type()) {
    case QEvent::Enter:
    case QEvent::Leave:
        // Reloaded on every crossing; the multicolour blot has no hover picture.
        if (swatch->hasHover)
            image->setPixmap(swatchPixmap(*swatch, event->type() == QEvent::Enter));
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        m_choose(*swatch);
        return true;
    default:
        return false;
    }
}

} // namespace panel
