#include "canvas/flood_fill.h"

#include "canvas/bit_flood.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>
#include <vector>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace canvas {

namespace {

// Format_RGB32 keeps alpha at 0xFF. Where painted pixels could still look like the region (a
// border fill, a pattern, a colour equal to the area's) a painted pixel is written with alpha 0
// first: that is the visited mark, no separate mask is needed, and a second pass over the
// painted stretch of each row makes those pixels opaque again.
constexpr quint32 Opaque = 0xFF000000u;

// Surface style: exactly the region's colour, opaque (so marked pixels are outside).
struct SameColour {
    quint32 target;
    bool operator()(quint32 p) const { return p == target; }
#ifdef __SSE2__
    int mask4(__m128i v) const {
        return _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(v, _mm_set1_epi32(int(target)))));
    }
#endif
};

// Border style: anything but the border colour that is not yet marked.
struct NotBorder {
    quint32 border;
    bool operator()(quint32 p) const { return p != border && p >= Opaque; }
#ifdef __SSE2__
    int mask4(__m128i v) const {
        const __m128i alpha = _mm_set1_epi32(int(Opaque));
        const __m128i opaque = _mm_cmpeq_epi32(_mm_and_si128(v, alpha), alpha);
        const __m128i isBorder = _mm_cmpeq_epi32(v, _mm_set1_epi32(int(border)));
        return _mm_movemask_ps(_mm_castsi128_ps(_mm_andnot_si128(isBorder, opaque)));
    }
#endif
};

// Bit i tells whether pixel i of the sixteen at p is inside the region.
template <class Inside>
inline __attribute__((always_inline)) int mask16(const quint32* p, Inside inside) {
#ifdef __SSE2__
    const auto* v = reinterpret_cast<const __m128i*>(p);
    return inside.mask4(_mm_loadu_si128(v)) | inside.mask4(_mm_loadu_si128(v + 1)) << 4 |
           inside.mask4(_mm_loadu_si128(v + 2)) << 8 | inside.mask4(_mm_loadu_si128(v + 3)) << 12;
#else
    int m = 0;
    for (int i = 0; i < 16; ++i)
        m |= int(inside(p[i])) << i;
    return m;
#endif
}

// First index >= x where the row leaves the region (or w). Open areas are long runs, so the
// test goes sixteen pixels at a time.
template <class Inside>
inline __attribute__((always_inline)) int runEnd(const quint32* row, int x, int w, Inside inside) {
    // Corridors are narrow: a few pixels one by one before the wide test.
    for (const int stop = std::min(w, x + 4); x < stop; ++x)
        if (!inside(row[x]))
            return x;
    while (x + 16 <= w) {
        const int m = mask16(row + x, inside);
        if (m != 0xFFFF)
            return x + std::countr_one(unsigned(m));
        x += 16;
    }
    while (x < w && inside(row[x]))
        ++x;
    return x;
}

// First index <= x where the run holding x starts (row[x] is inside): a long run is walked back
// sixteen pixels at a time as well.
template <class Inside>
inline __attribute__((always_inline)) int runStart(const quint32* row, int x, Inside inside) {
    for (const int stop = std::max(0, x - 4); x > stop; --x)
        if (!inside(row[x - 1]))
            return x;
    while (x >= 16) {
        const int m = mask16(row + x - 16, inside);
        if (m != 0xFFFF)
            return x - std::countl_one(quint16(m));
        x -= 16;
    }
    while (x > 0 && inside(row[x - 1]))
        --x;
    return x;
}

// First index in [x, limit) that is inside the region (or limit): walls above and below a long
// run are skipped sixteen pixels at a time too.
template <class Inside>
inline __attribute__((always_inline)) int nextInside(const quint32* row, int x, int limit,
                                                     Inside inside) {
    while (x + 16 <= limit) {
        const int m = mask16(row + x, inside);
        if (m != 0)
            return x + std::countr_zero(unsigned(m));
        x += 16;
    }
    while (x < limit && !inside(row[x]))
        ++x;
    return x;
}

// Where each page column and row falls in a pattern: narrow corridors paint runs of a few
// pixels, where two divisions a run would cost more than the painting.
struct PatternTiling {
    std::vector<const quint32*> rows; // pattern row of each page row
    std::vector<int> columns;         // pattern column of each page column
    PatternTiling(const QImage& pattern, int w, int h)
        : rows(size_t(h))
        , columns(size_t(w)) {
        for (int y = 0; y < h; ++y)
            rows[size_t(y)] =
                reinterpret_cast<const quint32*>(pattern.constScanLine(y % pattern.height()));
        for (int x = 0; x < w; ++x)
            columns[size_t(x)] = x % pattern.width();
    }
};

struct Painter {
    quint32* bits;
    qsizetype stride; // in pixels
    quint32 colour;
    const QImage* pattern;                 // Format_RGB32, not empty, or null
    quint32 keepMask;                      // 0x00FFFFFF while marking, all ones otherwise
    const PatternTiling* tiling = nullptr; // with a pattern

    // Paints [x0, x1] of row y.
    void operator()(int y, int x0, int x1) const {
        quint32* row = bits + y * stride;
        if (!pattern) {
            const quint32 c = colour & keepMask;
            if (x1 - x0 < 8) { // corridors and lattices: a call would cost more than the pixels
                for (int x = x0; x <= x1; ++x)
                    row[x] = c;
            } else {
                std::fill(row + x0, row + x1 + 1, c);
            }
            return;
        }
        const int pw = pattern->width();
        const quint32* src = tiling->rows[size_t(y)];
        int x = x0;
        int px = tiling->columns[size_t(x0)];
        while (x <= x1) {
            const int n = std::min(pw - px, x1 + 1 - x);
            int i = 0;
#ifdef __SSE2__
            // The page and the pattern never overlap: four pixels at a time.
            const __m128i keep = _mm_set1_epi32(int(keepMask));
            for (; i + 4 <= n; i += 4)
                _mm_storeu_si128(
                    reinterpret_cast<__m128i*>(row + x + i),
                    _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + px + i)),
                                  keep));
#endif
            for (; i < n; ++i)
                row[x + i] = src[px + i] & keepMask;
            x += n;
            px = 0;
        }
    }
};

// A pattern's rows, each followed by its first 64 pixels again, so the 64 pixels a word of the
// flood covers always lie in one row of it.
struct WrappedPattern {
    std::vector<quint32> px;
    int width, height, stride;
    explicit WrappedPattern(const QImage& pattern) // Format_RGB32
        : width(pattern.width())
        , height(pattern.height())
        , stride(pattern.width() + 64) {
        px.resize(size_t(stride) * size_t(height));
        for (int y = 0; y < height; ++y) {
            const auto* src = reinterpret_cast<const quint32*>(pattern.constScanLine(y));
            for (int x = 0; x < stride; ++x)
                px[size_t(y * stride + x)] = src[x % width] | Opaque;
        }
    }
    const quint32* at(int x, int y) const { return px.data() + (y % height) * stride + x % width; }
};

// Paints what a bitmask flood took; returns its bounds.
QRect paintFlooded(const BitFlood& flood, quint32* bits, qsizetype stride, int w, int h,
                   quint32 colour, const WrappedPattern* pattern) {
    int left = INT_MAX, right = -1, top = -1, bottom = -1;
#ifdef __SSE2__
    const __m128i lanes = _mm_setr_epi32(1, 2, 4, 8);
    const __m128i solid = _mm_set1_epi32(int(colour));
#endif
    for (int y = 0; y < h; ++y) {
        if (!flood.rowRead(y))
            continue;
        quint32* row = bits + y * stride;
        for (int i = 0; i < flood.words(); ++i) {
            const std::uint64_t f = flood.flooded(y, i);
            if (!f)
                continue;
            const int x0 = i * 64, n = std::min(64, w - x0);
            left = std::min(left, x0 + std::countr_zero(f));
            right = std::max(right, x0 + 63 - std::countl_zero(f));
            top = top < 0 ? y : top;
            bottom = y;
            const quint32* src = pattern ? pattern->at(x0, y) : nullptr;
            if (f == ~std::uint64_t(0) && !src) {
                std::fill_n(row + x0, 64, colour);
                continue;
            }
            int k = 0;
#ifdef __SSE2__
            // Four lanes at a time, blended whatever the bits: in a maze or dithering they
            // change too often for a branch to guess.
            for (; k + 4 <= n; k += 4) {
                auto* at = reinterpret_cast<__m128i*>(row + x0 + k);
                const __m128i v =
                    src ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + k)) : solid;
                const __m128i take =
                    _mm_cmpeq_epi32(_mm_and_si128(_mm_set1_epi32(int(f >> k)), lanes), lanes);
                _mm_storeu_si128(at, _mm_or_si128(_mm_and_si128(take, v),
                                                  _mm_andnot_si128(take, _mm_loadu_si128(at))));
            }
#endif
            for (; k < n; ++k) // never past the row's end
                if (f >> k & 1)
                    row[x0 + k] = src ? src[k] : colour;
        }
    }
    return right < 0 ? QRect() : QRect(left, top, right - left + 1, bottom - top + 1);
}

// One painted run: [x0, x1] of row y.
struct Run {
    int y, x0, x1;
};

// What a walk painted. Per row, the columns it painted between: together they bound the fill,
// and the second pass of a marking fill makes them opaque. A walk that hands over to the
// bitmask flood may have painted runs far apart in a row (both sides of a spiral), where the
// stretch between would be most of the page: its first runs are kept as well, so that only
// they need the second pass.
class Painted {
public:
    static constexpr size_t KeptRuns = 1 << 16;

    // Nothing is kept without `left` and `right`, no runs without `runs` (all kept for reuse).
    Painted(int h, std::vector<int>* left, std::vector<int>* right, std::vector<Run>* runs)
        : m_left(left)
        , m_right(right)
        , m_runs(runs) {
        if (left) {
            left->assign(size_t(h), INT_MAX);
            right->assign(size_t(h), -1);
        }
        if (runs)
            runs->clear();
    }
    void add(int y, int x0, int x1) {
        if (!m_left)
            return;
        (*m_left)[size_t(y)] = std::min((*m_left)[size_t(y)], x0);
        (*m_right)[size_t(y)] = std::max((*m_right)[size_t(y)], x1);
        if (m_runs) {
            if (m_runs->size() < KeptRuns)
                m_runs->push_back({y, x0, x1});
            else
                m_runs = nullptr; // a long walk: its rows' stretches are worth their pass
        }
    }
    QRect bounds() const {
        QRect r;
        for (size_t y = 0; m_left && y < m_left->size(); ++y)
            if ((*m_right)[y] >= 0)
                r |= QRect((*m_left)[y], int(y), (*m_right)[y] - (*m_left)[y] + 1, 1);
        return r;
    }
    // Makes every painted pixel opaque again.
    void unmark(quint32* bits, qsizetype stride) const {
        auto opaque = [&](int y, int x0, int x1) {
            quint32* row = bits + y * stride;
            for (int x = x0; x <= x1; ++x)
                row[x] |= Opaque;
        };
        if (m_runs) {
            for (const Run& run : *m_runs)
                opaque(run.y, run.x0, run.x1);
            return;
        }
        for (size_t y = 0; y < m_left->size(); ++y)
            opaque(int(y), (*m_left)[y], (*m_right)[y]);
    }

private:
    std::vector<int>* m_left;
    std::vector<int>* m_right;
    std::vector<Run>* m_runs;
};

// One pending row: [x0, x1] of row y - dy is painted; look at row y below or above it.
struct Segment {
    int y, x0, x1, dy;
};

// Span fill with an explicit stack: every popped segment scans its row once, paints whole runs
// and pushes the next row, plus the parent row only where the run reaches past the parent.
// A walk through fragments (a maze, dithering), where segments paint a few pixels each, stops
// and returns false: the segments left on `stack` then hold every unpainted pixel of the region
// next to a painted one, for a bitmask flood to go on from.
template <class Inside>
bool scanFill(quint32* bits, qsizetype stride, int w, int h, QPoint start, Inside inside,
              const Painter& paint, Painted& painted, std::vector<Segment>& stack) {
    // A segment costs as much as painting a few dozen pixels, a pixel of the bitmask flood
    // about as much as three: below 16 pixels a segment the flood is the cheaper walk.
    constexpr int Window = 4096;
    constexpr qint64 ShortWalk = 16 * Window;
    int popped = 0;
    qint64 pixels = 0;
    stack.clear();
    auto paintRun = [&](int y, int x0, int x1) {
        paint(y, x0, x1);
        pixels += x1 - x0 + 1;
        painted.add(y, x0, x1);
    };
    auto push = [&](int y, int x0, int x1, int dy) {
        if (y >= 0 && y < h)
            stack.push_back({y, x0, x1, dy});
    };

    {
        const quint32* row = bits + start.y() * stride;
        const int left = runStart(row, start.x(), inside);
        const int right = runEnd(row, start.x(), w, inside) - 1;
        paintRun(start.y(), left, right);
        push(start.y() + 1, left, right, 1);
        push(start.y() - 1, left, right, -1);
    }

    while (!stack.empty()) {
        if (++popped == Window) {
            if (pixels < ShortWalk)
                return false;
            popped = 0;
            pixels = 0;
        }
        const Segment s = stack.back();
        stack.pop_back();
        // Segments left behind by a long walk lie far away in the page: fetch the rows of the
        // next two while this one is scanned, or every backtrack waits on memory.
        if (!stack.empty()) {
            const Segment& n = stack.back();
            __builtin_prefetch(bits + n.y * stride + n.x0);
            if (stack.size() > 1) {
                const Segment& m = stack[stack.size() - 2];
                __builtin_prefetch(bits + m.y * stride + m.x0);
            }
        }
        const quint32* row = bits + s.y * stride;
        const int childY = s.y + s.dy;
        const quint32* childRow = childY >= 0 && childY < h ? bits + childY * stride : nullptr;
        size_t lastChild = SIZE_MAX; // where this segment's latest push of childY lies
        int x = s.x0;
        while (x <= s.x1) {
            if (!inside(row[x])) {
                x = nextInside(row, x + 1, s.x1 + 1, inside);
                continue;
            }
            const int left = x == s.x0 ? runStart(row, x, inside) : x;
            const int end = runEnd(row, x + 1, w, inside);
            paintRun(s.y, left, end - 1);
            // The parent row is painted over [x0, x1] and stops at x0 - 1 and x1 + 1.
            if (left < s.x0 - 1)
                push(s.y - s.dy, left, s.x0 - 2, -s.dy);
            if (end - 1 > s.x1 + 1)
                push(s.y - s.dy, s.x1 + 2, end - 1, -s.dy);
            // Pushed last, the next row in the same direction is scanned next: narrow corridors
            // are followed row after row, and the row after that is fetched ahead. Runs cut
            // apart by single pixels (a lattice, dithering) whose next row joins them anyway
            // share one segment: their next row is scanned once, not once a run.
            if (lastChild == stack.size() - 1 && lastChild != SIZE_MAX) {
                // The next row must be inside from past the last run up to the start of this
                // one: then its pixels in the gap join the pixel below this run's start.
                Segment& top = stack.back();
                int join = top.x1 + 1;
                while (join <= left && join <= top.x1 + 8 && inside(childRow[join]))
                    ++join;
                if (join > left) {
                    top.x1 = end - 1;
                    x = end + 1;
                    continue;
                }
            }
            push(childY, left, end - 1, s.dy);
            if (childY >= 0 && childY < h)
                lastChild = stack.size() - 1;
            const int ahead = s.y + 2 * s.dy;
            if (ahead >= 0 && ahead < h)
                __builtin_prefetch(bits + ahead * stride + left);
            x = end + 1;
        }
    }
    return true;
}

// The working memory of the fills on this thread, kept from one fill to the next: fresh memory
// costs a fault per 4 KB, and for a spiral corridor the faults took longer than the fill.
struct Scratch {
    std::vector<Segment> pending;
    std::vector<int> left, right;
    std::vector<Run> runs;
    BitFlood flood;
};

Scratch& scratch() {
    thread_local Scratch s;
    return s;
}

} // namespace

bool FloodFill::fill(QImage& page, QPoint start, QRgb colour, Style style, const FillBrush& brush,
                     QRect* painted) {
    if (page.isNull() || !page.rect().contains(start))
        return false;
    if (page.format() != QImage::Format_RGB32)
        page.convertTo(QImage::Format_RGB32);

    QImage pattern;
    if (brush.pattern && !brush.pattern->isNull()) {
        pattern = brush.pattern->convertToFormat(QImage::Format_RGB32);
    }
    const bool usePattern = !pattern.isNull();
    const quint32 fillColour = quint32(brush.colour) | Opaque;
    const quint32 region = quint32(colour) | Opaque;
    const int w = page.width(), h = page.height();
    quint32* bits = reinterpret_cast<quint32*>(page.bits());
    const qsizetype stride = page.bytesPerLine() / 4;
    const quint32 seed = bits[start.y() * stride + start.x()];

    // Where the walk handed over, a bitmask flood takes the rest of the region.
    Scratch& work = scratch();
    auto floodTheRest = [&](BitFlood::Test test) {
        BitFlood& flood = work.flood;
        flood.start(page, test, region);
        for (const Segment& s : work.pending)
            flood.seedRow(s.y, s.x0, s.x1);
        flood.run();
        std::optional<WrappedPattern> wrapped;
        if (usePattern)
            wrapped.emplace(pattern);
        return paintFlooded(flood, bits, stride, w, h, fillColour, wrapped ? &*wrapped : nullptr);
    };

    if (style == Style::Surface) {
        if (seed != region)
            return false;
        if (!usePattern) {
            if (fillColour == region)
                return false; // same colour: nothing would change, and the walk would never end
            // Painted pixels leave the region by their colour: one pass, no marks.
            Painted walked(h, painted ? &work.left : nullptr, &work.right, nullptr);
            QRect rest;
            if (!scanFill(bits, stride, w, h, start, SameColour{region},
                          {bits, stride, fillColour, nullptr, ~0u}, walked, work.pending))
                rest = floodTheRest(BitFlood::Test::Equal);
            if (painted)
                *painted = walked.bounds() | rest;
            return true;
        }
    } else if (seed == region) {
        return false;
    }

    Painted walked(h, &work.left, &work.right, &work.runs);
    std::optional<PatternTiling> tiling;
    if (usePattern)
        tiling.emplace(pattern, w, h);
    const Painter marker{bits,        stride,
                         fillColour,  usePattern ? &pattern : nullptr,
                         0x00FFFFFFu, tiling ? &*tiling : nullptr};
    // Marked pixels have alpha 0, so the bitmask flood sees them as outside in either style.
    QRect rest;
    if (style == Style::Surface) {
        if (!scanFill(bits, stride, w, h, start, SameColour{region}, marker, walked, work.pending))
            rest = floodTheRest(BitFlood::Test::Equal);
    } else if (!scanFill(bits, stride, w, h, start, NotBorder{region}, marker, walked,
                         work.pending)) {
        rest = floodTheRest(BitFlood::Test::OpaqueNotEqual);
    }
    walked.unmark(bits, stride);
    if (painted)
        *painted = walked.bounds() | rest;
    return true;
}

} // namespace canvas
