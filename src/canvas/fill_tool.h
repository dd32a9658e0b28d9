#pragma once
// The fill tool ("Заливать"): one press floods an outlined area with the colour or a texture.
#include "canvas/tool.h"

namespace canvas {

class FillTool : public Tool {
public:
    // Not without a page of the catalogue on the canvas.
    bool takesPress(Qt::MouseButton button, const ToolSettings& settings) const override {
        return button != Qt::RightButton && settings.pageChosen;
    }
    ToolOutcome press(Page& page, QPoint at, const ToolSettings& settings) override {
        return FillAt(page, at, settings);
    }

    // Multicolour first draws a new colour 0..64999 (its blue part is 0). A texture (settings
    // .texture > 0) makes the kind special and paints its picture tiled from the page's origin.
    // The special kind paints everything reachable without crossing pure black; the ordinary
    // kind paints the area of exactly the clicked colour, unless that is pure black. With
    // settings.closeGaps either stops at small holes in pure-black outlines (GapFill) and
    // reports them in the outcome.
    static ToolOutcome FillAt(Page& page, QPoint at, const ToolSettings& settings);
};

} // namespace canvas
