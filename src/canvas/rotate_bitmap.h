#pragma once
#include <QImage>
#include <QRgb>

namespace canvas {

// Turns the bitmap in place by `angle` degrees, clockwise on screen for positive angles; the
// result is Format_RGB32 and may change size.
// - Whole angles -360, 0, 360, 720: unchanged. 90, 270, 180: exact quarter and half turns.
// - Any other angle: the corners (0,0), (W,0), (W,H), (0,H) are turned about the origin and
//   rounded half to even; their bounding box is the new size; every new pixel is mapped back
//   by -angle (same rounding) and takes the nearest source pixel, or `background` outside.
//   Note that this maps the half turn -180 one pixel off: use 180 for an exact half turn.
// An empty bitmap stays empty; an angle that is not finite leaves the bitmap unchanged.
void RotateBitmap(QImage& bitmap, QRgb background, double angle);

} // namespace canvas
