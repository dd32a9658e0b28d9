#pragma once
// The eraser ("Стирать"): a white square of side 2 x pen size at every pointer event of the drag,
// with its dashed outline shown over the page while the button is held.
#include "canvas/tool.h"

namespace canvas {

class EraserTool : public Tool {
public:
    // The right button erases too; the middle one does not.
    bool takesPress(Qt::MouseButton button, const ToolSettings&) const override {
        return button != Qt::MiddleButton;
    }
    ToolOutcome press(Page& page, QPoint at, const ToolSettings& settings) override;
    ToolOutcome move(Page& page, QPoint at, const ToolSettings& settings) override;
    ToolOutcome release(Page& page, QPoint at, const ToolSettings& settings) override;

    QRect overlayRect() const override;
    void paintOverlay(QPainter& painter) const override;

    // The square erased around a point: (x - size, y - size) up to, not including, (x + size,
    // y + size).
    static QRect square(QPoint at, int penSize) {
        return {at.x() - penSize, at.y() - penSize, 2 * penSize, 2 * penSize};
    }

private:
    ToolOutcome erase(Page& page, QPoint at, const ToolSettings& settings);

    QRect m_outline; // shown while the button is held; empty otherwise
};

} // namespace canvas
