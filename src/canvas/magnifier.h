#pragma once
// The lens that follows the pointer: a 99 x 99 square of the page around the pointer, shown
// about twice enlarged in a 200 x 200 picture with a black frame.
#include <QImage>
#include <QPoint>
#include <QRect>

namespace canvas {

class Magnifier {
public:
    static constexpr int LensSize = 200;
    static constexpr int SourceSize = 99;

    // The lens's top-left corner in the coordinates of the panel that holds the drawing area,
    // for a pointer at (x, y) on the page.
    static QPoint lensTopLeft(int x, int y) { return {x - 88, y}; }
    // The page square shown: (x-49, y-49) to (x+50, y+50), right- and bottom-exclusive.
    static QRect sourceRect(int x, int y) { return {x - 49, y - 49, SourceSize, SourceSize}; }
    // The lens picture; where the square leaves the page the lens shows white.
    static QImage UpdateMagnifier(const QImage& page, int x, int y);
};

} // namespace canvas
