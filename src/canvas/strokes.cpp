#include "canvas/strokes.h"

#include <algorithm>
#include <cmath>

namespace canvas {

namespace {

// The part [lo, hi] of a row that a set of points lies in, grown by each piece of the shape.
struct Span {
    double lo = INFINITY, hi = -INFINITY;
    void add(double a, double b) {
        if (a <= b) {
            lo = std::min(lo, a);
            hi = std::max(hi, b);
        }
    }
};

// The x where a disc of radius r about (cx, cy) meets the row y.
void addDisc(Span& span, double cx, double cy, double r, double y) {
    const double dy = y - cy;
    const double h = r * r - dy * dy;
    if (h >= 0) {
        const double w = std::sqrt(h);
        span.add(cx - w, cx + w);
    }
}

// Clamps [lo, hi] by the half-plane a * x + c >= 0 (c already holds the row's part).
bool clampHalfPlane(double& lo, double& hi, double a, double c) {
    if (a == 0)
        return c >= 0;
    const double x = -c / a;
    if (a > 0)
        lo = std::max(lo, x);
    else
        hi = std::min(hi, x);
    return lo <= hi;
}

} // namespace

QRect paintCapsule(QImage& page, QPoint from, QPoint to, int width, QRgb colour,
                   const OutlineMask* keep) {
    if (width <= 0 || page.isNull())
        return {};
    const double r = width / 2.0;
    const double offset = width % 2 ? 0.5 : 0.0;
    const double ax = from.x() + offset, ay = from.y() + offset;
    const double bx = to.x() + offset, by = to.y() + offset;
    const double dx = bx - ax, dy = by - ay;
    const double length = std::hypot(dx, dy);

    const int top = std::max(0, int(std::floor(std::min(ay, by) - r - 1)));
    const int bottom = std::min(page.height() - 1, int(std::ceil(std::max(ay, by) + r)));
    QRect painted;
    for (int y = top; y <= bottom; ++y) {
        const double py = y + 0.5;
        Span span;
        addDisc(span, ax, ay, r, py);
        addDisc(span, bx, by, r, py);
        if (length > 0) {
            // The band between the discs: 0 <= (P - A).u <= length, |(P - A).n| <= r.
            const double ux = dx / length, uy = dy / length;
            double lo = -INFINITY, hi = INFINITY;
            const double along = (py - ay) * uy - ax * ux;  // (P - A).u = px * ux + along
            const double across = (py - ay) * ux + ax * uy; // (P - A).n = -px * uy + across
            if (clampHalfPlane(lo, hi, ux, along) && clampHalfPlane(lo, hi, -ux, length - along) &&
                clampHalfPlane(lo, hi, -uy, across + r) && clampHalfPlane(lo, hi, uy, r - across))
                span.add(lo, hi);
        }
        if (span.lo > span.hi)
            continue;
        // Pixel x is covered when its centre x + 0.5 lies in the span.
        const int x0 = std::max(0, int(std::ceil(span.lo - 0.5)));
        const int x1 = std::min(page.width() - 1, int(std::floor(span.hi - 0.5)));
        if (x0 > x1)
            continue;
        fillRowUnder(page, y, x0, x1, colour, keep);
        painted |= QRect(x0, y, x1 - x0 + 1, 1);
    }
    return painted;
}

QRect paintRect(QImage& page, QRect rect, QRgb colour, const OutlineMask* keep) {
    const QRect area = rect.intersected(page.rect());
    if (area.isEmpty())
        return {};
    for (int y = area.top(); y <= area.bottom(); ++y)
        fillRowUnder(page, y, area.left(), area.right(), colour, keep);
    return area;
}

} // namespace canvas
