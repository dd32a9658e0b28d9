#pragma once
// Canny's edges of a colour picture, from the gradient of the channel that changes most.
#include <opencv2/core.hpp>

namespace library {

// The edges (255 on 0, CV_8UC1) of a picture given as three planes of one size (CV_8UC1):
// at each pixel the Sobel gradient (3 x 3, rows and columns past the edges repeat the edge's)
// of the plane that changes most (|dx| + |dy|, the first of equals), as Canny takes it for a
// colour picture; then thinned to its ridges and followed with hysteresis from `high` down to
// `low`, by the L2 size of the gradient. The same pixels as cv::Canny(dx, dy, edges, low, high,
// true) of that gradient, in one pass over the rows that keeps no gradient picture.
void colourEdges(const cv::Mat (&planes)[3], double low, double high, cv::Mat& edges);

} // namespace library
