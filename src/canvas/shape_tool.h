#pragma once
// The shapes tool ("Фигуры"): an outline dragged from the press point to the pointer. While the
// button is held the outline follows the pointer over the unchanged page; the release keeps the
// outline of the last move on the page.
#include "canvas/tool.h"

#include <QPainterPath>

namespace canvas {

class ShapeTool : public Tool {
public:
    // Any button starts a shape.
    bool takesPress(Qt::MouseButton, const ToolSettings&) const override { return true; }
    ToolOutcome press(Page& page, QPoint at, const ToolSettings& settings) override;
    ToolOutcome move(Page& page, QPoint at, const ToolSettings& settings) override;
    // Nothing is drawn at the release point itself: a press and release without a move leaves
    // the page as it was.
    ToolOutcome release(Page& page, QPoint at, const ToolSettings& settings) override;

    QRect overlayRect() const override;
    void paintOverlay(QPainter& painter) const override;

private:
    QPoint m_press;
    QPainterPath m_outline; // the rubber band of the last move
};

} // namespace canvas
