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
// `prepare(y)` is called before row y is read.
template <class Prepare>
Flooded floodBytes(std::uint8_t* buf, qsizetype stride, qsizetype start, std::uint8_t want,
                   std::uint8_t set, std::vector<std::int32_t>& stack, Prepare prepare) {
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
        prepare(y);
        const std::uint8_t* row = buf + y * stride;
        int l = x;
        while (row[l - 1] == want)
            --l;
        take(y, l, runEnd(row, x, want) - 1);
    }
    while (!stack.empty()) {
        const int x1 = stack.back(), x0 = stack.end()[-2], y = stack.end()[-3];
        stack.resize(stack.size() - 3);
        prepare(y);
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

// One page row into work bytes, with the frame's black on either side.
void classifyRow(const quint32* px, int w, std::uint8_t* row, bool surface, quint32 region) {
    row[0] = row[w + 1] = Black;
    std::uint8_t* out = row + 1;
    int x = 0;
#ifdef __SSE2__
    const __m128i black = _mm_set1_epi32(int(PureBlack));
    const __m128i fill = _mm_set1_epi32(int(region));
    const __m128i two = _mm_set1_epi8(Black), one = _mm_set1_epi8(Inside);
    auto bytes = [&](__m128i want) {
        const auto* v = reinterpret_cast<const __m128i*>(px + x);
        const __m128i a = _mm_packs_epi32(_mm_cmpeq_epi32(_mm_loadu_si128(v), want),
                                          _mm_cmpeq_epi32(_mm_loadu_si128(v + 1), want));
        const __m128i b = _mm_packs_epi32(_mm_cmpeq_epi32(_mm_loadu_si128(v + 2), want),
                                          _mm_cmpeq_epi32(_mm_loadu_si128(v + 3), want));
        return _mm_packs_epi16(a, b);
    };
    for (; x + 16 <= w; x += 16) {
        const __m128i isBlack = bytes(black);
        const __m128i rest =
            surface ? _mm_and_si128(bytes(fill), one) : _mm_andnot_si128(isBlack, one);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                         _mm_or_si128(_mm_and_si128(isBlack, two), rest));
    }
#endif
    for (; x < w; ++x)
        out[x] = px[x] == PureBlack ? Black : (!surface || px[x] == region) ? Inside : Outside;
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

// Reached pixels not near black become Wide; returns how many.
qint64 markWide(std::uint8_t* row, const std::uint8_t* near, int n) {
    qint64 count = 0;
    int x = 0;
#ifdef __SSE2__
    const __m128i narrow = _mm_set1_epi8(Narrow), zero = _mm_setzero_si128();
    const __m128i step = _mm_set1_epi8(Wide - Narrow);
    for (; x + 16 <= n; x += 16) {
        auto* p = reinterpret_cast<__m128i*>(row + x);
        const __m128i v = _mm_loadu_si128(p);
        const __m128i far =
            _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(near + x)), zero);
        const __m128i turn = _mm_and_si128(_mm_cmpeq_epi8(v, narrow), far);
        count += std::popcount(unsigned(_mm_movemask_epi8(turn)));
        _mm_storeu_si128(p, _mm_add_epi8(v, _mm_and_si128(turn, step)));
    }
#endif
    for (; x < n; ++x)
        if (row[x] == Narrow && !near[x]) {
            row[x] = Wide;
            ++count;
        }
    return count;
}

// Paints the pixels whose work byte passes `take`, as FloodFill paints a region: the brush's
// colour, or its pattern tiled from the page's origin. Returns the bounds painted.
template <class Take>
QRect paintLabelled(QImage& page, const std::uint8_t* cls, qsizetype stride, QRect box,
                    const FillBrush& brush, Take take) {
    QImage pattern;
    if (brush.pattern && !brush.pattern->isNull())
        pattern = brush.pattern->convertToFormat(QImage::Format_RGB32);
    const quint32 colour = quint32(brush.colour) | PureBlack;
    QRect painted;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        const std::uint8_t* row = cls + (y + 1) * stride + 1;
        auto* px = reinterpret_cast<quint32*>(page.scanLine(y));
        const quint32* src =
            pattern.isNull()
                ? nullptr
                : reinterpret_cast<const quint32*>(pattern.constScanLine(y % pattern.height()));
        int first = INT_MAX, last = -1;
        for (int x = box.left(); x <= box.right();) {
            if (!take(row[x])) {
                ++x;
                continue;
            }
            const int start = x;
            while (x <= box.right() && take(row[x]))
                ++x;
            if (src) {
                const int pw = pattern.width();
                for (int i = start; i < x; ++i)
                    px[i] = src[i % pw] | PureBlack;
            } else {
                std::fill(px + start, px + x, colour);
            }
            first = std::min(first, start);
            last = x - 1;
        }
        if (last >= 0)
            painted |= QRect(first, y, last - first + 1, 1);
    }
    return painted;
}

#ifdef __SSE2__
inline __m128i load16(const std::uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// Bytes of the sixteen at p with a 4-neighbour equal to `value`.
inline __m128i touching(const std::uint8_t* p, qsizetype stride, std::uint8_t value) {
    const __m128i v = _mm_set1_epi8(char(value));
    return _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(load16(p - 1), v), _mm_cmpeq_epi8(load16(p + 1), v)),
        _mm_or_si128(_mm_cmpeq_epi8(load16(p - stride), v), _mm_cmpeq_epi8(load16(p + stride), v)));
}
#endif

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
    const bool usePattern = brush.pattern && !brush.pattern->isNull();
    if ((surface ? seed != region : seed == region) ||
        (surface && !usePattern && (quint32(brush.colour) | PureBlack) == region))
        return plain(); // paints nothing, as the plain fill decides

    // 1. The region the plain fill would paint, marked in the work bytes.
    const qsizetype stride = w + 2;
    if (m_clsSize != page.size()) {
        m_cls.assign(size_t(stride * (h + 2)) + 16, 0); // run tests read 16 bytes at a time
        std::memset(m_cls.data(), Black, size_t(stride));
        std::memset(m_cls.data() + (h + 1) * stride, Black, size_t(stride));
        for (int y = 1; y <= h; ++y)
            m_cls[size_t(y * stride)] = m_cls[size_t(y * stride + w + 1)] = Black;
        m_clsSize = page.size();
    }
    std::uint8_t* cls = m_cls.data();
    // Rows are classified as the walk first reads them, so a small area costs little on a
    // large page; every row classified is zeroed again on the way out.
    m_ready.assign(size_t(h) + 2, 0);
    m_touched.clear();
    auto prepare = [&](int y) { // buffer row
        if (y < 1 || y > h || m_ready[size_t(y)])
            return;
        m_ready[size_t(y)] = 1;
        m_touched.push_back(y);
        classifyRow(reinterpret_cast<const quint32*>(page.constScanLine(y - 1)), w,
                    cls + y * stride, surface, region);
    };
    struct Clear {
        std::uint8_t* cls;
        qsizetype stride;
        int w;
        const std::vector<int>& rows;
        ~Clear() {
            for (const int y : rows)
                std::memset(cls + y * stride + 1, 0, size_t(w));
        }
    } clear{cls, stride, w, m_touched};

    const qsizetype startIndex = (start.y() + 1) * stride + start.x() + 1;
    const Flooded all = floodBytes(cls, stride, startIndex, Inside, Narrow, m_queue, prepare);
    const int r = std::clamp((gap + 1) / 2, 1, 120);
    const int cap = r + 1;
    for (int y = all.y0 - cap; y <= all.y1 + cap; ++y)
        prepare(y);                            // black within reach of the region
    const qint64 minArea = std::max(4, r * r); // a far side smaller than this is no leak
    if (all.count < 2 * minArea)
        return plain();

    // 3. Its wide pixels: none of the disc of radius r (r² + r, a rounder disc) around them is
    // black. Per row of the box, the distance to black along the row; a pixel is near black
    // when some row dy away has black within the disc's half-width at dy.
    const int X0 = all.x0, X1 = all.x1, Y0 = all.y0, Y1 = all.y1; // buffer coordinates
    const int bw = X1 - X0 + 1, rows = Y1 - Y0 + 1 + 2 * r;
    const int blocks = (bw + 63) / 64;
    m_hdist.resize(size_t(bw) * size_t(rows));
    m_busy.assign(size_t(blocks) * size_t(rows), 0);
    for (int i = 0; i < rows; ++i) {
        const int y = Y0 - r + i;
        std::uint8_t* d = m_hdist.data() + size_t(i) * size_t(bw);
        std::uint8_t* busy = m_busy.data() + size_t(i) * size_t(blocks);
        if (y < 0 || y > h + 1) { // beyond the frame: black, as the edge is
            std::memset(d, 0, size_t(bw));
            std::memset(busy, 1, size_t(blocks));
            continue;
        }
        // Between two black runs the distance rises from one and falls to the other; only the
        // runs are looked for, sixteen bytes at a time, and open paper is one memset.
        const std::uint8_t* row = cls + y * stride;
        const int xs = std::max(0, X0 - cap), xe = std::min(w + 1, X1 + cap);
        int left = xs - 2 * cap;             // the last black seen, or far enough to change nothing
        auto between = [&](int l, int rgt) { // distances over (l, rgt), both ends black
            const int a = std::max(l + 1, X0), b = std::min(rgt - 1, X1);
            if (a > b)
                return;
            const int upEnd = std::min(b, l + cap - 1);       // rising from the left run
            const int downStart = std::max(a, rgt - cap + 1); // falling to the right run
            for (int x = a; x <= upEnd; ++x)
                d[x - X0] = std::uint8_t(std::min(x - l, rgt - x));
            const int m0 = std::max(a, upEnd + 1), m1 = std::min(b, downStart - 1);
            if (m0 <= m1)
                std::memset(d + (m0 - X0), cap, size_t(m1 - m0 + 1));
            for (int x = std::max(downStart, upEnd + 1); x <= b; ++x)
                d[x - X0] = std::uint8_t(std::min({x - l, rgt - x, cap}));
        };
        for (int x = nextEqual(row, xs, xe + 1, Black); x <= xe;
             x = nextEqual(row, x, xe + 1, Black)) {
            const int end = std::min(runEnd(row, x, Black), xe + 1); // one past the run
            between(left, x);
            const int a = std::max(x, X0), b = std::min(end - 1, X1);
            if (a <= b)
                std::memset(d + (a - X0), 0, size_t(b - a + 1));
            const int b0 = std::max(0, x - r - X0) / 64, b1 = std::min(bw - 1, end - 1 + r - X0);
            for (int k = b0; b1 >= 0 && k <= b1 / 64; ++k)
                busy[k] = 1;
            left = end - 1;
            x = end;
        }
        between(left, xe + 2 * cap);
    }
    std::vector<std::uint8_t> halfWidth(size_t(r) + 1);
    for (int k = 0; k <= r; ++k)
        halfWidth[size_t(k)] = std::uint8_t(std::floor(std::sqrt(double(r * r + r - k * k))));
    m_near.resize(size_t(bw) + 16);
    qint64 wide = 0;
    for (int y = Y0; y <= Y1; ++y) {
        std::memset(m_near.data(), 0, size_t(bw));
        for (int dy = -r; dy <= r; ++dy) {
            const size_t i = size_t(y - Y0 + r + dy);
            const std::uint8_t* dist = m_hdist.data() + i * size_t(bw);
            const std::uint8_t* busy = m_busy.data() + i * size_t(blocks);
            for (int k = 0; k < blocks; ++k)
                if (busy[k])
                    markNear(m_near.data() + k * 64, dist + k * 64, std::min(64, bw - k * 64),
                             halfWidth[size_t(std::abs(dy))]);
        }
        wide += markWide(cls + y * stride + X0, m_near.data(), bw);
    }

    const QRect box(X0 - 1, Y0 - 1, bw, Y1 - Y0 + 1); // page coordinates
    auto paintRegion = [&] {                          // the plain fill's region, pixel for pixel
        Result result;
        result.changed = paintLabelled(page, cls, stride, box, brush,
                                       [](std::uint8_t c) { return c >= Narrow; });
        result.painted = true;
        return result;
    };
    if (wide < minArea)
        return paintRegion(); // nothing wide enough to be a room beyond a gap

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
            return paintRegion(); // all of it is narrow: nothing to seal
    }
    const Flooded own = floodBytes(cls, stride, home, Wide, Near, m_queue, [](int) {});
    // Only an escape counts: the fill would run out through a hole into rooms, together more
    // than it has. A small pocket beyond a narrow place (between whiskers, in a sharp corner,
    // the odd wider spot of a band of spokes) is no room: it goes back to the narrow pixels
    // and stays part of the area, as the plain fill paints it.
    if (wide - own.count < std::max(minArea, own.count))
        return paintRegion();
    const qint64 room = std::max<qint64>(minArea, 16LL * r * r);
    qint64 rooms = 0;
    std::vector<std::int32_t> pocket;
    for (int y = Y0; y <= Y1; ++y) {
        const std::uint8_t* row = cls + y * stride;
        for (int x = nextEqual(row, X0, X1 + 1, Wide); x <= X1;
             x = nextEqual(row, x + 1, X1 + 1, Wide)) {
            const qsizetype at = y * stride + x;
            const Flooded part = floodBytes(cls, stride, at, Wide, Far, pocket, [](int) {});
            if (part.count >= room)
                rooms += part.count;
            else
                floodBytes(cls, stride, at, Far, Narrow, pocket, [](int) {});
        }
    }
    if (rooms < std::max(minArea, own.count))
        return paintRegion();

    // 5. Leaked. The narrow pixels go to the nearer side, walking along the region; the press's
    // side is walked first so a tie keeps the pixel.
    std::vector<std::int32_t> farSeeds;
    m_queue.clear();
    auto takeSeed = [&](qsizetype i) { // a wide pixel: becomes Far unless Near; a seed by narrow
        std::uint8_t& c = cls[i];
        if (c == Wide)
            c = Far;
        if (c != Near && c != Far)
            return;
        if (cls[i - 1] == Narrow || cls[i + 1] == Narrow || cls[i - stride] == Narrow ||
            cls[i + stride] == Narrow)
            (c == Near ? m_queue : farSeeds).push_back(std::int32_t(i));
    };
    for (int y = Y0; y <= Y1; ++y) {
        const qsizetype rowStart = y * stride;
        int x = X0;
#ifdef __SSE2__
        // Sixteen at a time: most of a large region is open paper or narrow band far from the
        // other kind.
        for (; x + 16 <= X1 + 1; x += 16) {
            std::uint8_t* p = cls + rowStart + x;
            const __m128i v = load16(p);
            const __m128i wide = _mm_cmpeq_epi8(v, _mm_set1_epi8(Wide));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p),
                             _mm_add_epi8(v, _mm_and_si128(wide, _mm_set1_epi8(Far - Wide))));
            const __m128i side =
                _mm_or_si128(_mm_or_si128(wide, _mm_cmpeq_epi8(v, _mm_set1_epi8(Near))),
                             _mm_cmpeq_epi8(v, _mm_set1_epi8(Far)));
            int m = _mm_movemask_epi8(_mm_and_si128(side, touching(p, stride, Narrow)));
            for (; m; m &= m - 1)
                takeSeed(rowStart + x + std::countr_zero(unsigned(m)));
        }
#endif
        for (; x <= X1; ++x)
            takeSeed(rowStart + x);
    }
    m_queue.insert(m_queue.end(), farSeeds.begin(), farSeeds.end());
    // How far each narrow pixel lies from its side's wide part, along the region.
    m_level.resize(m_cls.size());
    for (const std::int32_t p : m_queue)
        m_level[size_t(p)] = 0;
    for (size_t head = 0; head < m_queue.size(); ++head) {
        const std::int32_t p = m_queue[head];
        const std::uint8_t side = cls[p];
        const std::uint16_t next = std::uint16_t(std::min(int(m_level[size_t(p)]) + 1, 65535));
        for (const qsizetype s : steps)
            if (cls[p + s] == Narrow) {
                cls[p + s] = side;
                m_level[size_t(p + s)] = next;
                m_queue.push_back(std::int32_t(p + s));
            }
    }

    // 6. Where the two sides meet. It is a hole in an outline only where the narrow stretch
    // is short on both sides, about an outline's thickness: the waist of an area between long
    // walls, or between thick outlines, is a closed corridor, and there the plain fill stands.
    const int shortStretch = r + 3;
    std::vector<QPoint> fence;
    auto meet = [&](qsizetype i) {
        if (cls[i] != Far || m_level[size_t(i)] > shortStretch)
            return;
        for (const qsizetype st : steps)
            if (cls[i + st] == Near && m_level[size_t(i + st)] <= shortStretch) {
                fence.emplace_back(int(i % stride) - 1, int(i / stride) - 1);
                return;
            }
    };
    for (int y = Y0; y <= Y1; ++y) {
        const qsizetype rowStart = y * stride;
        int x = X0;
#ifdef __SSE2__
        for (; x + 16 <= X1 + 1; x += 16) {
            const std::uint8_t* p = cls + rowStart + x;
            const __m128i far = _mm_cmpeq_epi8(load16(p), _mm_set1_epi8(Far));
            int m = _mm_movemask_epi8(_mm_and_si128(far, touching(p, stride, Near)));
            for (; m; m &= m - 1)
                meet(rowStart + x + std::countr_zero(unsigned(m)));
        }
#endif
        for (; x <= X1; ++x)
            meet(rowStart + x);
    }
    if (fence.empty())
        return paintRegion();
    std::vector<QRect> holes = gatherGaps(fence, std::max(8, 2 * r));
    // Breaks in outlines stand apart. Three or more holes close together are a fence of the
    // drawing's own detail (a row of windows, hatching, fur), where the child means the plain
    // fill: seen on a page of houses, where a fill stopped at a row of windows.
    const int near = 5 * gap;
    for (const QRect& hole : holes) {
        int neighbours = 0;
        for (const QRect& other : holes)
            if ((other.center() - hole.center()).manhattanLength() <= near)
                ++neighbours; // itself included
        if (neighbours >= 3)
            return paintRegion();
    }
    Result result;
    result.changed =
        paintLabelled(page, cls, stride, box, brush, [](std::uint8_t c) { return c == Near; });
    result.painted = true;
    result.gaps = std::move(holes);
    return result;
}

} // namespace canvas
