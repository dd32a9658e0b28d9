#include "canvas/stamp_tool.h"

#include "canvas/page.h"
#include "canvas/rotate_bitmap.h"
#include "core/random_source.h"

namespace canvas {

namespace {

constexpr quint32 AlphaBits = 0xFF000000u;

// Premultiplied source over an opaque page pixel: s + d * (255 - a) / 255, two channels at a time.
inline quint32 over(quint32 s, quint32 d) {
    const quint32 a = s >> 24;
    if (a == 0xFF)
        return s;
    if (a == 0)
        return d;
    const quint32 k = 255 - a;
    quint32 rb = (d & 0x00FF00FFu) * k + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    quint32 g = ((d >> 8) & 0xFFu) * k + 0x80u;
    g = ((g + (g >> 8)) >> 8) & 0xFFu;
    return AlphaBits | ((s & 0x00FFFFFFu) + (rb | g << 8));
}

// Unscaled with its top left at `at`, clipped to the target, blended by the stamp's alpha
// (premultiplied words), under the kept outline.
QRect drawBlended(QImage& target, const QImage& bitmap, QPoint at, const OutlineMask* keep) {
    const QRect area = QRect(at, bitmap.size()).intersected(target.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* in = reinterpret_cast<const quint32*>(bitmap.constScanLine(y - at.y()));
        auto* out = reinterpret_cast<quint32*>(target.scanLine(y));
        for (int x = area.left(); x <= area.right(); ++x)
            if (!keeps(target, keep, x, y))
                out[x] = over(in[x - at.x()], out[x]);
    }
    return area;
}

// Applies f to every word of a 32-bit image, row by row.
template <class F> void forEachWord(QImage& image, F f) {
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] = f(row[x]);
    }
}

} // namespace

ToolOutcome StampTool::press(Page& page, QPoint at, const ToolSettings& settings) {
    ToolOutcome outcome;
    if (settings.stamps.count <= 0 || !settings.stamps.picture)
        return outcome; // no set chosen: nothing is printed
    auto& random = core::RandomSource::instance();
    random.reseedFromClock();
    const QImage picture = settings.stamps.picture(random.below(settings.stamps.count));
    outcome.changed = PlaceStamp(page, at, &picture, page.keptOutline(settings.keepOutline));
    return outcome;
}

QRect StampTool::PlaceStamp(Page& page, QPoint at, const QImage* stamp, const OutlineMask* keep) {
    if (!stamp || stamp->isNull() || page.PageBitmap().isNull())
        return {};
    QImage bitmap = stamp->convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Pixel (1, 1), not the corner, names the ground: a picture without alpha loses every pixel
    // of that colour. With a transparent ground it is already nothing and this changes nothing.
    const quint32 ground = bitmap.width() > 1 && bitmap.height() > 1
                               ? reinterpret_cast<const quint32*>(bitmap.constScanLine(1))[1]
                               : 1u; // no premultiplied word is 1: nothing is left out
    // RotateBitmap copies whole 32-bit words. Turned with the alpha inverted, the stamp keeps its
    // soft edges, and the white the turn puts into the uncovered corners (alpha 0xFF) comes back
    // as alpha 0: the corners never print, whatever the ground was.
    forEachWord(bitmap, [ground](quint32 p) { return (p == ground ? 0u : p) ^ AlphaBits; });
    bitmap.reinterpretAsFormat(QImage::Format_RGB32);

    auto& random = core::RandomSource::instance();
    random.reseedFromClock();
    RotateBitmap(bitmap, qRgb(255, 255, 255), random.below(360));

    forEachWord(bitmap, [](quint32 p) { return p ^ AlphaBits; });
    return page.paint([&](QImage& target) {
        return drawBlended(target, bitmap, {at.x() - 20, at.y() - 70}, keep);
    });
}

} // namespace canvas
