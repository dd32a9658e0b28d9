#pragma once
// The brush ("Рисовать"): a round-ended line of the pen size from point to point of the drag.
#include "canvas/tool.h"

namespace canvas {

class BrushTool : public Tool {
public:
    // Only sets where the line starts: a click without a move leaves no mark.
    ToolOutcome press(Page& page, QPoint at, const ToolSettings& settings) override;
    // One segment to the pointer; in multicolour each segment has a new colour 0..99999.
    ToolOutcome move(Page& page, QPoint at, const ToolSettings& settings) override;

private:
    QPoint m_current;
};

} // namespace canvas
