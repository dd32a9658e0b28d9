/*
 * Draws a drag as capsules laid end to end, each move painting from the point that press or the
 * previous move left in m_current.
 */
#include "canvas/brush_tool.h"

#include "canvas/page.h"
#include "canvas/strokes.h"
#include "core/random_source.h"

namespace canvas {

ToolOutcome BrushTool::press(Page&, QPoint at, const ToolSettings&) {
    m_current = at;
    ToolOutcome outcome;
    outcome.strokeStarted = true;
    return outcome;
}

ToolOutcome BrushTool::move(Page& page, QPoint at, const ToolSettings& settings) {
    ToolOutcome outcome;
    const core::TColor colour = outcome.paintColour(settings, [] {
        return core::RandomSource::instance().below(100000); // blue 0 or 1
    });
    outcome.changed = page.paint([&](QImage& bitmap) {
        return paintCapsule(bitmap, m_current, at, settings.penSize, core::toQRgb(colour),
                            page.keptOutline(settings.keepOutline));
    });
    // Advances only once the painting has used the old point; without this, later segments would
    // all fan out from the pressed point.
    m_current = at;
    return outcome;
}

} // namespace canvas
