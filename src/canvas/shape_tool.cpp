/*
 * Drags a shape's outline from the press point as an overlay and draws it into the page only at
 * release, through drawOutline both times.
 */
#include "canvas/shape_tool.h"

#include "canvas/page.h"
#include "canvas/shape_outline.h"

#include <QPainter>

namespace canvas {

ToolOutcome ShapeTool::press(Page&, QPoint at, const ToolSettings&) {
    m_press = at;
    m_outline = QPainterPath();
    ToolOutcome outcome;
    outcome.strokeStarted = true;
    return outcome;
}

ToolOutcome ShapeTool::move(Page&, QPoint at, const ToolSettings& settings) {
    // The page itself stays as it was at the press; the outline shows over it.
    m_outline = shapeOutline(settings.shape, m_press, at);
    return {};
}

ToolOutcome ShapeTool::release(Page& page, QPoint, const ToolSettings&) {
    ToolOutcome outcome;
    // Empty after a click without a move or for an unknown shape, so the page stays unpainted;
    // otherwise the last move's outline counts, not the release point.
    if (!m_outline.isEmpty())
        outcome.changed =
            page.paint([this](QImage& bitmap) { return drawOutline(bitmap, m_outline); });
    m_outline = QPainterPath();
    return outcome;
}

QRect ShapeTool::overlayRect() const {
    // The path's bounds leave out the pen's width, hence the margin: x 10 to 20 covers pixels 8 to
    // 21.
    return m_outline.isEmpty() ? QRect()
                               : m_outline.boundingRect().toAlignedRect().adjusted(-2, -2, 2, 2);
}

void ShapeTool::paintOverlay(QPainter& painter) const {
    drawOutline(painter, m_outline);
}

} // namespace canvas
