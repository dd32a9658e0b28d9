#include "canvas/gap_fill.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace canvas {

namespace {

constexpr quint32 PureBlack = 0xFF000000u;

// What a byte of the work buffer says about its pixel. The buffer has a one-pixel frame of
// Black around the page, so walks need no bounds checks and the page edge counts as an outline.
enum : std::uint8_t {
    Outside = 0, // neither the region nor black: another colour that stops a surface fill
    Inside = 1,  // the fill could paint it
    Black = 2,   // pure black, or the frame
    Narrow = 3,  // reached by the fill, within r of black
    Wide = 4,    // reached by the fill, farther than r from black
    Near = 5,    // on the press's side of a gap
    Far = 6,     // beyond a gap
    Seen = 7,    // walked over while looking for the press's wide part
};

// First index >= x where the bytes stop being `want` (the frame always stops it).
int runEnd(const std::uint8_t* row, int x, std::uint8_t want) {
#ifdef __SSE2__
    const __m128i v = _mm_set1_epi8(char(want));
    for (;;) {
        const int m = _mm_movemask_epi8(
            _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x)), v));
        if (m != 0xFFFF)
            return x + std::countr_one(unsigned(m));
        x += 16;
    }
#else
    while (row[x] == want)
        ++x;
    return x;
#endif
}

// First index in [x, limit) whose byte is `want`, or limit.
int nextEqual(const std::uint8_t* row, int x, int limit, std::uint8_t want) {
#ifdef __SSE2__
    const __m128i v = _mm_set1_epi8(char(want));
    while (x + 16 <= limit) {
        const int m = _mm_movemask_epi8(
            _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x)), v));
        if (m)
            return x + std::countr_zero(unsigned(m));
        x += 16;
    }
#endif
    while (x < limit && row[x] != want)
        ++x;
    return x;
}

struct Flooded {
    qint64 count = 0;
    int x0 = INT_MAX, y0 = INT_MAX, x1 = -1, y1 = -1; // in buffer coordinates
};

// The 4-connected region of bytes equal to `want` around index `start` becomes `set`. A span
// fill over whole runs; each pending row is scanned once.
Flooded floodBytes(std::uint8_t* buf, qsizetype stride, qsizetype start, std::uint8_t want,
                   std::uint8_t set, std::vector<std::int32_t>& stack) {
    Flooded f;
    struct Seg {
        int y, x0, x1;
    };
    static_assert(sizeof(Seg) == 3 * sizeof(std::int32_t));
    stack.clear();
    auto push = [&](int y, int x0, int x1) { stack.insert(stack.end(), {y, x0, x1}); };
    auto take = [&](int y, int l, int r) {
        std::memset(buf + y * stride + l, set, size_t(r - l + 1));
        f.count += r - l + 1;
        f.x0 = std::min(f.x0, l);
        f.x1 = std::max(f.x1, r);
        f.y0 = std::min(f.y0, y);
        f.y1 = std::max(f.y1, y);
        push(y - 1, l, r);
        push(y + 1, l, r);
    };
    {
        const int y = int(start / stride), x = int(start % stride);
        const std::uint8_t* row = buf + y * stride;
        int l = x;
        while (row[l - 1] == want)
            --l;
        take(y, l, runEnd(row, x, want) - 1);
    }
    while (!stack.empty()) {
        const int x1 = stack.back(), x0 = stack.end()[-2], y = stack.end()[-3];
        stack.resize(stack.size() - 3);
        const std::uint8_t* row = buf + y * stride;
        for (int x = nextEqual(row, x0, x1 + 1, want); x <= x1;
             x = nextEqual(row, x, x1 + 1, want)) {
            int l = x;
            while (row[l - 1] == want)
                --l;
            const int end = runEnd(row, x, want);
            take(y, l, end - 1);
            x = end + 1;
        }
    }
    return f;
}

// Bytes [0, n) of `near` become 1 where `dist` is at most t.
void markNear(std::uint8_t* near, const std::uint8_t* dist, int n, std::uint8_t t) {
    int x = 0;
#ifdef __SSE2__
    const __m128i limit = _mm_set1_epi8(char(t));
    const __m128i one = _mm_set1_epi8(1);
    for (; x + 16 <= n; x += 16) {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dist + x));
        const __m128i le = _mm_cmpeq_epi8(_mm_min_epu8(d, limit), d);
        auto* out = reinterpret_cast<__m128i*>(near + x);
        _mm_storeu_si128(out, _mm_or_si128(_mm_loadu_si128(out), _mm_and_si128(le, one)));
    }
#endif
    for (; x < n; ++x)
        near[x] |= std::uint8_t(dist[x] <= t);
}

// Holes as boxes: the wall pixels put on the far side, gathered by proximity.
std::vector<QRect> gatherGaps(const std::vector<QPoint>& fence, int cell) {
    std::vector<QRect> rects;
    for (const QPoint& p : fence) {
        const QRect dot(p, QSize(1, 1));
        auto it = std::find_if(rects.begin(), rects.end(), [&](const QRect& r) {
            return r.adjusted(-cell, -cell, cell, cell).contains(p);
        });
        if (it == rects.end())
            rects.push_back(dot);
        else
            *it |= dot;
    }
    // Boxes that grew into each other become one.
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < rects.size() && !merged; ++i)
            for (size_t j = i + 1; j < rects.size() && !merged; ++j)
                if (rects[i].adjusted(-cell, -cell, cell, cell).intersects(rects[j])) {
                    rects[i] |= rects[j];
                    rects.erase(rects.begin() + qsizetype(j));
                    merged = true;
                }
    }
    return rects;
}

} // namespace

int GapFill::gapFor(QSize page) {
    return std::max(3, int(std::lround(std::min(page.width(), page.height()) / 100.0)));
}

GapFill::Result GapFill::fill(QImage& page, QPoint start, QRgb colour, FloodFill::Style style,
                              const FillBrush& brush, int gap) {
    auto plain = [&] {
        Result result;
        result.painted = FloodFill::fill(page, start, colour, style, brush, &result.changed);
        return result;
    };
    const quint32 region = quint32(colour) | PureBlack;
    const bool surface = style == FloodFill::Style::Surface;
    if (gap <= 0 || page.isNull() || !page.rect().contains(start) ||
        (surface && region == PureBlack))
        return plain();
    if (page.format() != QImage::Format_RGB32)
        page.convertTo(QImage::Format_RGB32);
    const int w = page.width(), h = page.height();
    const quint32 seed = reinterpret_cast<const quint32*>(page.constScanLine(start.y()))[start.x()];
    if (surface ? seed != region : seed == region)
        return plain(); // paints nothing, as the plain fill decides

    // 1. What every pixel is, with a frame of black around the page.
    const qsizetype stride = w + 2;
    m_cls.resize(size_t(stride * (h + 2)) + 16); // run tests read up to 16 bytes at a time
    std::uint8_t* cls = m_cls.data();
    std::memset(cls, Black, size_t(stride));
    std::memset(cls + (h + 1) * stride, Black, size_t(stride));
    for (int y = 0; y < h; ++y) {
        const auto* px = reinterpret_cast<const quint32*>(page.constScanLine(y));
        std::uint8_t* row = cls + (y + 1) * stride;
        row[0] = row[w + 1] = Black;
        if (surface)
            for (int x = 0; x < w; ++x)
                row[x + 1] = px[x] == PureBlack ? Black : px[x] == region ? Inside : Outside;
        else
            for (int x = 0; x < w; ++x)
                row[x + 1] = px[x] == PureBlack ? Black : Inside;
    }

    // 2. The region the plain fill would paint.
    const qsizetype startIndex = (start.y() + 1) * stride + start.x() + 1;
    const Flooded all = floodBytes(cls, stride, startIndex, Inside, Narrow, m_queue);
    const int r = std::clamp((gap + 1) / 2, 1, 120);
    const qint64 minArea = std::max(4, r * r); // a far side smaller than this is no leak
    if (all.count < 2 * minArea)
        return plain();

    // 3. Its wide pixels: none of the disc of radius r (r² + r, a rounder disc) around them is
    // black. Per row of the box, the distance to black along the row; a pixel is near black
    // when some row dy away has black within the disc's half-width at dy.
    const int X0 = all.x0, X1 = all.x1, Y0 = all.y0, Y1 = all.y1; // buffer coordinates
    const int bw = X1 - X0 + 1, rows = Y1 - Y0 + 1 + 2 * r;
    const int cap = r + 1;
    m_hdist.resize(size_t(bw) * size_t(rows));
    for (int i = 0; i < rows; ++i) {
        const int y = Y0 - r + i;
        std::uint8_t* d = m_hdist.data() + size_t(i) * size_t(bw);
        if (y < 0 || y > h + 1) {
            std::memset(d, 0, size_t(bw)); // beyond the frame: black as the edge
            continue;
        }
        const std::uint8_t* row = cls + y * stride;
        const int xs = std::max(0, X0 - cap), xe = std::min(w + 1, X1 + cap);
        int run = cap;
        for (int x = xs; x <= X1; ++x) {
            run = row[x] == Black ? 0 : std::min(run + 1, cap);
            if (x >= X0)
                d[x - X0] = std::uint8_t(run);
        }
        run = cap;
        for (int x = xe; x >= X0; --x) {
            run = row[x] == Black ? 0 : std::min(run + 1, cap);
            if (x <= X1)
                d[x - X0] = std::min(d[x - X0], std::uint8_t(run));
        }
    }
    std::vector<std::uint8_t> halfWidth(size_t(r) + 1);
    for (int k = 0; k <= r; ++k)
        halfWidth[size_t(k)] = std::uint8_t(std::floor(std::sqrt(double(r * r + r - k * k))));
    m_near.resize(size_t(bw));
    qint64 wide = 0;
    for (int y = Y0; y <= Y1; ++y) {
        std::memset(m_near.data(), 0, size_t(bw));
        for (int dy = -r; dy <= r; ++dy)
            markNear(m_near.data(), m_hdist.data() + size_t(y - Y0 + r + dy) * size_t(bw), bw,
                     halfWidth[size_t(std::abs(dy))]);
        std::uint8_t* row = cls + y * stride + X0;
        for (int x = 0; x < bw; ++x)
            if (row[x] == Narrow && !m_near[size_t(x)]) {
                row[x] = Wide;
                ++wide;
            }
    }

    // 4. The press's wide part: where it stands, or the nearest one along the region.
    qsizetype home = startIndex;
    const qsizetype steps[4] = {-1, 1, -stride, stride};
    if (cls[home] != Wide) {
        home = -1;
        m_queue.assign(1, std::int32_t(startIndex));
        cls[startIndex] = Seen;
        for (size_t head = 0; head < m_queue.size() && home < 0; ++head)
            for (const qsizetype s : steps) {
                const qsizetype q = m_queue[head] + s;
                if (cls[q] == Wide) {
                    home = q;
                    break;
                }
                if (cls[q] == Narrow) {
                    cls[q] = Seen;
                    m_queue.push_back(std::int32_t(q));
                }
            }
        for (const std::int32_t q : m_queue)
            if (cls[q] == Seen)
                cls[q] = Narrow;
        if (home < 0)
            return plain(); // all of it is narrow: nothing to seal
    }
    const Flooded own = floodBytes(cls, stride, home, Wide, Near, m_queue);
    if (wide - own.count < minArea)
        return plain(); // nothing wide beyond a gap: the plain fill, pixel for pixel

    // 5. Leaked. The narrow pixels go to the nearer side, walking along the region; the press's
    // side is walked first so a tie keeps the pixel.
    std::vector<std::int32_t> farSeeds;
    m_queue.clear();
    for (int y = Y0; y <= Y1; ++y) {
        std::uint8_t* row = cls + y * stride;
        for (int x = X0; x <= X1; ++x) {
            std::uint8_t& c = row[x];
            if (c == Wide)
                c = Far;
            if (c != Near && c != Far)
                continue;
            const qsizetype i = y * stride + x;
            if (cls[i - 1] == Narrow || cls[i + 1] == Narrow || cls[i - stride] == Narrow ||
                cls[i + stride] == Narrow)
                (c == Near ? m_queue : farSeeds).push_back(std::int32_t(i));
        }
    }
    m_queue.insert(m_queue.end(), farSeeds.begin(), farSeeds.end());
    for (size_t head = 0; head < m_queue.size(); ++head) {
        const std::int32_t p = m_queue[head];
        const std::uint8_t side = cls[p];
        for (const qsizetype s : steps)
            if (cls[p + s] == Narrow) {
                cls[p + s] = side;
                m_queue.push_back(std::int32_t(p + s));
            }
    }

    // 6. The far pixels that touch the near side wall the fill in for this one call.
    std::vector<QPoint> fence;
    for (int y = Y0; y <= Y1; ++y) {
        const std::uint8_t* row = cls + y * stride;
        for (int x = X0; x <= X1; ++x) {
            if (row[x] != Far)
                continue;
            const qsizetype i = y * stride + x;
            if (cls[i - 1] == Near || cls[i + 1] == Near || cls[i - stride] == Near ||
                cls[i + stride] == Near)
                fence.emplace_back(x - 1, y - 1);
        }
    }
    std::vector<quint32> kept(fence.size());
    for (size_t i = 0; i < fence.size(); ++i) {
        quint32& px = reinterpret_cast<quint32*>(page.scanLine(fence[i].y()))[fence[i].x()];
        kept[i] = px;
        px = PureBlack;
    }
    Result result;
    result.painted = FloodFill::fill(page, start, colour, style, brush, &result.changed);
    for (size_t i = 0; i < fence.size(); ++i)
        reinterpret_cast<quint32*>(page.scanLine(fence[i].y()))[fence[i].x()] = kept[i];
    result.gaps = gatherGaps(fence, std::max(8, 2 * r));
    return result;
}

} // namespace canvas
