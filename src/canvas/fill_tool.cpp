#include "canvas/fill_tool.h"

#include "canvas/flood_fill.h"
#include "canvas/page.h"
#include "core/random_source.h"

namespace canvas {

ToolOutcome FillTool::FillAt(Page& page, QPoint at, const ToolSettings& settings) {
    ToolOutcome outcome;
    auto& random = core::RandomSource::instance();
    random.reseedFromClock();
    const core::TColor colour =
        outcome.paintColour(settings, [&] { return random.below(65000); }); // blue 0

    // The pattern serves this fill only; without a picture the texture's fill paints the colour.
    FillBrush brush{core::toQRgb(colour), nullptr};
    QString kind = settings.colourKind;
    if (settings.texture > 0) {
        kind = core::colourkind::Special;
        outcome.colourKind = kind;
        if (!settings.texturePicture.isNull())
            brush.pattern = &settings.texturePicture;
    }

    if (!page.PageBitmap().rect().contains(at))
        return outcome;
    constexpr QRgb PureBlack = 0xFF000000;
    outcome.changed = page.paint([&](QImage& bitmap) {
        QRect painted;
        if (kind == core::colourkind::Special) {
            FloodFill::fill(bitmap, at, PureBlack, FloodFill::Style::Border, brush, &painted);
        } else if (kind == core::colourkind::Ordinary) {
            const QRgb clicked = bitmap.pixel(at) | 0xFF000000u;
            // Outlines never take paint in this kind.
            if (clicked != PureBlack)
                FloodFill::fill(bitmap, at, clicked, FloodFill::Style::Surface, brush, &painted);
        }
        return painted;
    });
    return outcome;
}

} // namespace canvas
