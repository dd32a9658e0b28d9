#include "canvas/stamp_tool.h"

#include "canvas/page.h"
#include "canvas/rotate_bitmap.h"
#include "core/random_source.h"

namespace canvas {

namespace {

// Unscaled copy with its top left at `at`, clipped to the target, skipping the transparent colour.
QRect drawTransparent(QImage& target, const QImage& bitmap, QPoint at, quint32 transparent) {
    const QRect area = QRect(at, bitmap.size()).intersected(target.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* in = reinterpret_cast<const quint32*>(bitmap.constScanLine(y - at.y()));
        auto* out = reinterpret_cast<quint32*>(target.scanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            const quint32 p = in[x - at.x()];
            if (p != transparent)
                out[x] = p;
        }
    }
    return area;
}

} // namespace

ToolOutcome StampTool::press(Page& page, QPoint at, const ToolSettings& settings) {
    ToolOutcome outcome;
    outcome.changed = PlaceStamp(page, at, settings.stampPicture);
    return outcome;
}

QRect StampTool::PlaceStamp(Page& page, QPoint at, const QImage* stamp) {
    if (!stamp || stamp->isNull() || page.PageBitmap().isNull())
        return {};
    QImage bitmap = stamp->convertToFormat(QImage::Format_RGB32);
    // Pixel (1, 1), not the corner, names the colour left out.
    const bool hasTransparent = bitmap.width() > 1 && bitmap.height() > 1;
    const quint32 transparent =
        hasTransparent ? reinterpret_cast<const quint32*>(bitmap.constScanLine(1))[1] : 0;

    auto& random = core::RandomSource::instance();
    random.reseedFromClock();
    RotateBitmap(bitmap, qRgb(255, 255, 255), random.below(360));

    // Without a pixel (1, 1) nothing is left out: opaque RGB32 pixels are never 0.
    return page.paint([&](QImage& target) {
        return drawTransparent(target, bitmap, {at.x() - 20, at.y() - 70}, transparent);
    });
}

} // namespace canvas
