/*
 * Settles the paint colour and the kind of fill first, then floods from the pressed point inside
 * the page's paint call, which is handed the rectangle that was painted. Both kinds share one
 * flood step, which goes through the gap closer or straight to the plain fill.
 */
#include "canvas/fill_tool.h"

#include "canvas/flood_fill.h"
#include "canvas/gap_fill.h"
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

    // The colour and kind are already in the outcome by now, so a press outside the page still
    // reports them.
    if (!page.PageBitmap().rect().contains(at))
        return outcome;
    constexpr QRgb PureBlack = 0xFF000000;
    outcome.changed = page.paint([&](QImage& bitmap) {
        // Stays empty for any other kind, for an ordinary press on black and when FloodFill::fill
        // refuses the start point, since that writes its bounds only after painting.
        QRect painted;
        const auto flood = [&](QRgb colour, FloodFill::Style style) {
            if (!settings.closeGaps) {
                FloodFill::fill(bitmap, at, colour, style, brush, &painted);
                return;
            }
            // One closer for the program's life keeps its working buffers between presses.
            static GapFill closer;
            GapFill::Result result =
                closer.fill(bitmap, at, colour, style, brush, GapFill::gapFor(bitmap.size()));
            painted = result.changed;
            outcome.gaps = std::move(result.gaps);
        };
        if (kind == core::colourkind::Special) {
            flood(PureBlack, FloodFill::Style::Border);
        } else if (kind == core::colourkind::Ordinary) {
            // Forcing alpha to 0xFF lets the comparison with the opaque PureBlack depend on the
            // colour channels alone.
            const QRgb clicked = bitmap.pixel(at) | 0xFF000000u;
            // Outlines never take paint in this kind.
            if (clicked != PureBlack)
                flood(clicked, FloodFill::Style::Surface);
        }
        return painted;
    });
    return outcome;
}

} // namespace canvas
