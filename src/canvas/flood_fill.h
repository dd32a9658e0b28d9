#pragma once
// Our own scan-line flood fill over a Format_RGB32 page, 4-connected.
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRgb>

namespace canvas {

// What a fill paints: a solid colour, or a pattern tiled from the page's origin
// (the pixel at (x, y) takes pattern pixel (x mod width, y mod height)).
struct FillBrush {
    QRgb colour = 0xFFFFFFFF;
    const QImage* pattern = nullptr; // used when not null and not empty
};

class FloodFill {
public:
    enum class Style {
        Surface, // the region of pixels equal to `colour` that holds the start point
        Border,  // the region around the start point bounded by pixels equal to `colour`
    };

    // Paints the region with the brush. Nothing happens for a start point outside the page, a
    // Surface start on another colour or a Border start on the border colour, or a solid Surface
    // fill in the region's own colour. Returns whether a region was painted, and its bounds in
    // `painted` when given. The page is turned into Format_RGB32 first if it is not.
    static bool fill(QImage& page, QPoint start, QRgb colour, Style style, const FillBrush& brush,
                     QRect* painted = nullptr);
};

} // namespace canvas
