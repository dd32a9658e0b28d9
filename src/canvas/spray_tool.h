#pragma once
// The spray can ("Болончик"): puffs of single dots around the pointer, denser near its centre.
#include "canvas/outline_mask.h"
#include "canvas/tool.h"

namespace canvas {

class SprayTool : public Tool {
public:
    // One puff at the press; in multicolour a new colour 0..255 (a shade of red).
    ToolOutcome press(Page& page, QPoint at, const ToolSettings& settings) override;
    // Two puffs per move; in multicolour a new colour of random blue, green and red parts.
    ToolOutcome move(Page& page, QPoint at, const ToolSettings& settings) override;

    // One puff: 101 dots, each at angle a = u * 2 * pi and distance r = u' * radius (u, u' uniform
    // in [0, 1), both kept in single precision), at (x + round(cos a * r), y + round(sin a *
    // r)) rounded half to even. Dots off the page, or on a line of the kept outline, are
    // dropped. Returns the pixels it may set.
    static QRect SprayDots(QImage& page, QPoint at, core::TColor colour, int radius,
                           const OutlineMask* keep = nullptr);
};

} // namespace canvas
