#include "panel/tool_cursor.h"

#include "canvas/flood_fill.h"

#include <QPixmap>
#include <cmath>

namespace panel {

namespace {

QImage loadArt(const QString& name) {
    return QImage(QStringLiteral(":/art/%1.png").arg(name)).convertToFormat(QImage::Format_RGB32);
}

} // namespace

QImage tintedPicture(const CursorArt& art, core::TColor colour) {
    QImage picture = loadArt(art.picture);
    if (art.key) {
        // The marker of multicolour is painted as it is: the colour it happens to spell.
        const canvas::FillBrush paint{core::toQRgb(colour)};
        for (const QPoint& seed : art.seeds)
            canvas::FloodFill::fill(picture, seed, *art.key, canvas::FloodFill::Style::Surface,
                                    paint);
    }
    return picture;
}

QCursor buildCursor(const CursorArt& art, core::TColor colour, qreal pixelRatio) {
    const QImage picture = tintedPicture(art, colour);
    const QImage mask = loadArt(art.mask);
    if (picture.isNull() || mask.size() != picture.size())
        return QCursor(Qt::ArrowCursor);
    QImage cursor(picture.size(), QImage::Format_ARGB32);
    for (int y = 0; y < cursor.height(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        const auto* holes = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
        auto* to = reinterpret_cast<QRgb*>(cursor.scanLine(y));
        for (int x = 0; x < cursor.width(); ++x)
            to[x] = (holes[x] & 0xFFFFFFu) == 0xFFFFFFu ? 0u : (from[x] | 0xFF000000u);
    }
    // Given in the screen's own pixels, hotspot included: the X11 backend neither enlarges a
    // cursor nor scales the hotspot of one marked with a pixel ratio.
    if (pixelRatio == 1.0)
        return QCursor(QPixmap::fromImage(cursor), art.hotspot.x(), art.hotspot.y());
    const QImage large = cursor.scaled(int(std::lround(cursor.width() * pixelRatio)),
                                       int(std::lround(cursor.height() * pixelRatio)),
                                       Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return QCursor(QPixmap::fromImage(large), int(std::lround(art.hotspot.x() * pixelRatio)),
                   int(std::lround(art.hotspot.y() * pixelRatio)));
}

} // namespace panel
