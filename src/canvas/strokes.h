#pragma once
// The pixels the freehand tools set, on whole scan lines of a Format_RGB32 page, clipped to it,
// under the page's outline when one is given (outline_mask.h). Each returns the page rectangle
// it painted (empty when nothing).
#include "canvas/outline_mask.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRgb>

namespace canvas {

// A line of the given width with round ends, as a pen that wide draws it: every pixel whose
// centre lies within width / 2 of the segment. An odd width is centred on the pixels of the
// line, an even one on their corner, so a horizontal line is exactly `width` rows high.
QRect paintCapsule(QImage& page, QPoint from, QPoint to, int width, QRgb colour,
                   const OutlineMask* keep = nullptr);

// The rectangle filled with one colour.
QRect paintRect(QImage& page, QRect rect, QRgb colour, const OutlineMask* keep = nullptr);

} // namespace canvas
