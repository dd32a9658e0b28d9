#pragma once
#include <QRect>
#include <QSize>

namespace canvas {

// Where a picture of size `source` is stretched on a page of size `area`: a 20-pixel margin is
// kept off the width and height, the ratio is a double and every product or quotient with it is
// taken in extended precision and truncated toward zero, so page layouts match to the pixel.
// The picture always lies wholly inside the area less the margin. The result is (left, top, w,
// h). An empty source or a page without room gives an empty rectangle.
QRect fitRect(QSize area, QSize source);

} // namespace canvas
