#include "canvas/fit_rect.h"

namespace canvas {

namespace {
int truncated(long double value) {
    return int(value); // toward zero
}
} // namespace

QRect fitRect(QSize area, QSize source) {
    const int H = area.height() - 20;
    const int W = area.width() - 20;
    const int srcW = source.width(), srcH = source.height();
    if (srcW <= 0 || srcH <= 0 || W <= 0 || H <= 0)
        return {};

    int h = 0, w = 0;
    if (srcH >= srcW && H > srcH) {
        const double ratio = double(H) / srcH;
        h = H;
        w = truncated(static_cast<long double>(srcW) * ratio);
    } else if (srcH < srcW && srcW > W) {
        const double ratio = double(W) / srcW;
        h = truncated(static_cast<long double>(srcH) * ratio);
        w = W;
    } else {
        // Both remaining rows scale by srcH / H; the rounded ratio gives H or H - 1.
        const double ratio = double(srcH) / H;
        h = truncated(static_cast<long double>(srcH) / ratio);
        w = truncated(static_cast<long double>(srcW) / ratio);
    }
    // The rows above look at one side only: a picture wider than the area's shape would lose
    // its top and bottom, a small landscape one its sides. Such a picture is fitted inside both.
    if (w > W) {
        const double ratio = double(W) / srcW;
        w = W;
        h = truncated(static_cast<long double>(srcH) * ratio);
    }
    if (h > H) {
        const double ratio = double(H) / srcH;
        h = H;
        w = truncated(static_cast<long double>(srcW) * ratio);
    }
    const int top = h == H ? 20 : (H - h) / 2;
    const int left = (W - w) / 2;
    return QRect(left, top, w, h);
}

} // namespace canvas
