/*
 * Flood-fills and counts pixels by reading scan lines directly as 32-bit values, alpha included.
 * Region does its whole fill in the constructor and afterwards just answers questions; failed
 * conditions end in an exception from require.
 */
#include "raster.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace artgen {

Region::Region(const QImage& image, QPoint seed)
    : m_width(image.width())
    , m_inside(size_t(image.width()) * image.height(), 0) {
    require(image.depth() == 32 && image.rect().contains(seed), "region: bad image or seed");
    const QRgb target = reinterpret_cast<const QRgb*>(image.constScanLine(seed.y()))[seed.x()];
    auto row = [&](int y) { return reinterpret_cast<const QRgb*>(image.constScanLine(y)); };

    // Span fill: take a seed, widen it to its whole run on the line, then queue the runs above
    // and below. The stack holds points, never recursion.
    std::vector<QPoint> stack{seed};
    int left = seed.x(), top = seed.y(), right = seed.x(), bottom = seed.y();
    while (!stack.empty()) {
        const QPoint p = stack.back();
        stack.pop_back();
        unsigned char* mark = &m_inside[size_t(p.y()) * m_width];
        const QRgb* line = row(p.y());
        // The same run can be queued from several neighbours, so a point already marked is dropped
        // here; this also keeps m_size from counting a pixel twice.
        if (mark[p.x()] || line[p.x()] != target)
            continue;
        int x0 = p.x(), x1 = p.x();
        while (x0 > 0 && line[x0 - 1] == target && !mark[x0 - 1])
            --x0;
        while (x1 + 1 < m_width && line[x1 + 1] == target && !mark[x1 + 1])
            ++x1;
        for (int x = x0; x <= x1; ++x)
            mark[x] = 1;
        m_size += x1 - x0 + 1;
        left = std::min(left, x0);
        right = std::max(right, x1);
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
        for (int ny : {p.y() - 1, p.y() + 1}) {
            if (ny < 0 || ny >= image.height())
                continue;
            const QRgb* next = row(ny);
            // Queues one point per run, its first pixel within x0..x1: with matches at 2, 3, 5 and
            // 6 the points are 2 and 5. A run that starts further left is still found whole,
            // because widening goes both ways.
            for (int x = x0; x <= x1; ++x) {
                if (next[x] == target && (x == x0 || next[x - 1] != target))
                    stack.emplace_back(x, ny);
            }
        }
    }
    m_bounds = QRect(QPoint(left, top), QPoint(right, bottom));
}

// Has no depth check of its own: the image must hold 32 bits per pixel.
int countColour(const QImage& image, QRgb colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        count += int(std::count(line, line + image.width(), colour));
    }
    return count;
}

void require(bool condition, const QString& message) {
    if (!condition)
        throw std::runtime_error(message.toStdString());
}

} // namespace artgen
