#pragma once
// The stamp tool ("Штамп"): each press prints the picture picked from the chosen set, turned by a
// random angle.
#include "canvas/outline_mask.h"
#include "canvas/tool.h"

namespace canvas {

class StampTool : public Tool {
public:
    ToolOutcome press(Page& page, QPoint at, const ToolSettings& settings) override;

    // A press prints one picture of the chosen set, picked at random; no set, nothing.
    // Prints `stamp` (null or empty: nothing) turned by a random whole angle 0..359 with its
    // top-left corner at (x - 20, y - 70), blended by its alpha. Pixels equal to the stamp's
    // pixel (1, 1), not the corner's, are left out, and so are the corners the turn uncovers;
    // the lines of a kept outline stay on top. Returns the page pixels it covered.
    static QRect PlaceStamp(Page& page, QPoint at, const QImage* stamp,
                            const OutlineMask* keep = nullptr);
};

} // namespace canvas
