/*
 * Stamps a white square on the page at press, at every move and at release, and keeps the latest
 * square as an outline for the overlay. Press and move set that outline and release empties it,
 * which is how the overlay painting knows to draw nothing.
 */
#include "canvas/eraser_tool.h"

#include "canvas/page.h"
#include "canvas/strokes.h"

#include <QPainter>

namespace canvas {

ToolOutcome EraserTool::erase(Page& page, QPoint at, const ToolSettings& settings) {
    ToolOutcome outcome;
    // Pure white, as the paper: erased pixels are filled again like the page's white areas.
    outcome.changed = page.paint([&](QImage& bitmap) {
        return paintRect(bitmap, square(at, settings.penSize), qRgb(255, 255, 255),
                         page.keptOutline(settings.keepOutline));
    });
    return outcome;
}

ToolOutcome EraserTool::press(Page& page, QPoint at, const ToolSettings& settings) {
    ToolOutcome outcome = erase(page, at, settings);
    outcome.strokeStarted = true;
    m_outline = square(at, settings.penSize);
    return outcome;
}

ToolOutcome EraserTool::move(Page& page, QPoint at, const ToolSettings& settings) {
    m_outline = square(at, settings.penSize);
    return erase(page, at, settings);
}

ToolOutcome EraserTool::release(Page& page, QPoint at, const ToolSettings& settings) {
    // Only the outline goes here; the release point itself is still erased.
    m_outline = QRect();
    return erase(page, at, settings);
}

QRect EraserTool::overlayRect() const {
    return m_outline;
}

void EraserTool::paintOverlay(QPainter& painter) const {
    if (m_outline.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(Qt::black, 0, Qt::DashLine)); // one screen pixel, dashed
    painter.setBrush(Qt::NoBrush);
    // With a thin pen drawRect reaches one pixel past the width and height, hence the trim: pen
    // size 5 at (20, 20) erases 15..24, and the outline runs along 15 and 24.
    painter.drawRect(m_outline.adjusted(0, 0, -1, -1));
    painter.restore();
}

} // namespace canvas
