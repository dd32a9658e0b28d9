/*
 * Prepares swatch pictures and lets one event filter serve all the swatch labels. watch must be
 * called for a label before its events count; it records the label with its swatch, and both
 * eventFilter and setScale work from that list. Hover crossings redraw the label, and a press goes
 * to the callback given at construction.
 */
#include "panel/swatch_events.h"

#include <QEvent>
#include <QLabel>
#include <algorithm>
#include <cmath>

namespace panel {

QPixmap swatchPixmap(const Swatch& swatch, bool hovered, double scale, qreal pixelRatio) {
    // Drawn transparently: the picture's lower-left colour (its white paper) lets the tab show.
    QImage picture = QImage(swatchPicture(swatch, hovered)).convertToFormat(QImage::Format_ARGB32);
    if (picture.isNull())
        return {};
    // Paper is matched by exact colour, so this runs before the smooth scaling, which would blend
    // it into the blot's edge. Equal pixels inside the blot turn transparent too.
    const QRgb paper = picture.pixel(0, picture.height() - 1);
    for (int y = 0; y < picture.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        std::replace(row, row + picture.width(), paper, QRgb(0));
    }
    // At scale 1.5 and pixel ratio 2 the factor is 3: a 103 x 116 picture becomes 309 x 348
    // pixels, shown at half that size in layout units.
    const double factor = scale * pixelRatio;
    if (factor != 1.0)
        picture = picture.scaled(int(std::lround(picture.width() * factor)),
                                 int(std::lround(picture.height() * factor)), Qt::IgnoreAspectRatio,
                                 Qt::SmoothTransformation);
    QPixmap pixmap = QPixmap::fromImage(picture);
    pixmap.setDevicePixelRatio(pixelRatio);
    return pixmap;
}

SwatchEvents::SwatchEvents(QObject* parent, Choose choose)
    : QObject(parent)
    , m_choose(std::move(choose)) {}

void SwatchEvents::show(QLabel* image, const Swatch& swatch, bool hovered) const {
    image->setPixmap(swatchPixmap(swatch, hovered, m_scale, m_pixelRatio));
}

void SwatchEvents::watch(QLabel* image, const Swatch& swatch) {
    show(image, swatch, false);
    image->installEventFilter(this);
    // Only the swatch's address is kept, so it must outlive the watching; rows of swatches() do.
    m_watched.emplace_back(image, &swatch);
    // Drops the entry with its label, or setScale would later draw on a dead pointer.
    connect(image, &QObject::destroyed, this, [this](QObject* gone) {
        std::erase_if(m_watched, [gone](const auto& w) { return w.first == gone; });
    });
}

const Swatch* SwatchEvents::swatchOf(const QObject* image) const {
    for (const auto& [watched, swatch] : m_watched)
        if (watched == image)
            return swatch;
    return nullptr;
}

void SwatchEvents::setScale(double scale, qreal pixelRatio) {
    m_scale = scale;
    m_pixelRatio = pixelRatio;
    // The hover state is not stored, so the pointer's place is asked again.
    for (const auto& [image, swatch] : m_watched)
        show(image, *swatch, image->underMouse() && swatch->hasHover);
}

bool SwatchEvents::eventFilter(QObject* watched, QEvent* event) {
    // A label being destroyed is no longer a label (its last events come from ~QWidget).
    auto* image = qobject_cast<QLabel*>(watched);
    const Swatch* swatch = image ? swatchOf(image) : nullptr;
    if (!swatch)
        return false;
    switch (event->type()) {
    case QEvent::Enter:
    case QEvent::Leave:
        // Reloaded on every crossing; the multicolour blot has no hover picture.
        if (swatch->hasHover)
            show(image, *swatch, event->type() == QEvent::Enter);
        return false;
    case QEvent::MouseButtonPress:
    // Qt reports the second press of a quick pair as a double click, so without this case it would
    // choose nothing.
    case QEvent::MouseButtonDblClick:
        m_choose(*swatch);
        return true;
    default:
        return false;
    }
}

} // namespace panel
