/*
 * Scatters dots at random angles and distances around the pointer, writing them straight into the
 * page bitmap. A press lays one puff and a move two, each inside page.paint, after the colour and
 * the kept outline have been fetched. Angles, distances and multicolour draws share one
 * RandomSource, so changing the order of draws changes the picture.
 */
#include "canvas/spray_tool.h"

#include "canvas/page.h"
#include "core/random_source.h"

#include <cmath>
#include <numbers>

namespace canvas {

QRect SprayTool::SprayDots(QImage& page, QPoint at, core::TColor colour, int radius,
                           const OutlineMask* keep) {
    auto& random = core::RandomSource::instance();
    const quint32 dot = core::toQRgb(colour) | 0xFF000000u;
    const int w = page.width(), h = page.height();
    for (int i = 0; i < 101; ++i) {
        const float a = float(random.unit() * 2 * std::numbers::pi);
        // Distance is uniform, not area, which crowds the centre: about half the dots fall within
        // radius / 2, a quarter of the disc.
        const float r = float(random.unit() * radius);
        // nearbyint rounds half to even under the default rounding mode.
        const int x = at.x() + int(std::nearbyint(std::cos(double(a)) * r));
        const int y = at.y() + int(std::nearbyint(std::sin(double(a)) * r));
        // As unsigned, a negative coordinate becomes huge, so one comparison rejects both sides;
        // it must run before the mask and the row are touched.
        if (unsigned(x) < unsigned(w) && unsigned(y) < unsigned(h) && !keeps(page, keep, x, y))
            reinterpret_cast<quint32*>(page.scanLine(y))[x] = dot;
    }
    // Rounded offsets stay within -radius..radius, hence 2 * radius + 1 pixels a side.
    return QRect(at.x() - radius, at.y() - radius, 2 * radius + 1, 2 * radius + 1)
        .intersected(page.rect());
}

ToolOutcome SprayTool::press(Page& page, QPoint at, const ToolSettings& settings) {
    ToolOutcome outcome;
    const core::TColor colour = outcome.paintColour(
        settings, [] { return core::RandomSource::instance().below(256); }); // a shade of red
    const OutlineMask* keep = page.keptOutline(settings.keepOutline);
    outcome.changed = page.paint(
        [&](QImage& bitmap) { return SprayDots(bitmap, at, colour, settings.penSize, keep); });
    outcome.strokeStarted = true;
    return outcome;
}

ToolOutcome SprayTool::move(Page& page, QPoint at, const ToolSettings& settings) {
    ToolOutcome outcome;
    const core::TColor colour = outcome.paintColour(settings, [] {
        auto& random = core::RandomSource::instance();
        random.reseedFromClock();
        const int blue = random.below(256); // drawn in this order
        const int green = random.below(256);
        const int red = random.below(256);
        // Red sits in the low byte: red 1, green 2, blue 3 give 0x030201.
        return red | green << 8 | blue << 16;
    });
    const OutlineMask* keep = page.keptOutline(settings.keepOutline);
    outcome.changed = page.paint([&](QImage& bitmap) {
        // Both puffs share one colour, and | unites their rectangles.
        return SprayDots(bitmap, at, colour, settings.penSize, keep) |
               SprayDots(bitmap, at, colour, settings.penSize, keep);
    });
    return outcome;
}

} // namespace canvas
