#include "canvas/flood_fill.h"

#include "canvas/bit_flood.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>
#include <type_traits>
#include <vector>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

namespace canvas {

namespace {

// Format_RGB32 keeps alpha at 0xFF.
constexpr quint32 Opaque = 0xFF000000u;

// Which pixels a walk that paints the region's own kind of pixel (a border fill, a pattern) has
// taken: one bit a pixel, so a painted pixel is never walked again and nothing is left to undo
// in the page. Rows of `stride` words, one spare past the row's end so that 64 bits can be read
// from any pixel of it. All bits are zero between fills: a fill clears what it set.
class Seen {
public:
    void reset(int w, int h) {
        const int stride = (w + 63) / 64 + 1;
        if (stride != m_stride || h != m_height) {
            m_stride = stride;
            m_height = h;
            m_bits.assign(size_t(stride) * size_t(h), 0);
        }
    }
    std::uint64_t* row(int y) { return m_bits.data() + size_t(y) * size_t(m_stride); }
    const std::uint64_t* rowsData() const { return m_bits.data(); }
    int stride() const { return m_stride; }
    // Sets the bits of [x0, x1] of row y.
    void mark(int y, int x0, int x1) {
        std::uint64_t* r = row(y);
        const int i0 = x0 >> 6, i1 = x1 >> 6;
        const std::uint64_t first = ~std::uint64_t(0) << (x0 & 63);
        const std::uint64_t last = ~std::uint64_t(0) >> (63 - (x1 & 63));
        if (i0 == i1) {
            r[i0] |= first & last;
            return;
        }
        r[i0] |= first;
        for (int i = i0 + 1; i < i1; ++i)
            r[i] = ~std::uint64_t(0);
        r[i1] |= last;
    }
    // Clears the words over [x0, x1] of row y.
    void clear(int y, int x0, int x1) {
        std::uint64_t* r = row(y);
        std::fill(r + (x0 >> 6), r + (x1 >> 6) + 1, 0);
    }

private:
    std::vector<std::uint64_t> m_bits;
    int m_stride = 0, m_height = 0;
};

// The 64 bits of a row of Seen from pixel x on.
inline std::uint64_t seenFrom(const std::uint64_t* row, int x) {
    const int i = x >> 6, s = x & 63;
    return s ? (row[i] >> s) | (row[i + 1] << (64 - s)) : row[i];
}

// Surface style: exactly the region's colour, opaque.
struct SameColour {
    quint32 target;
    bool operator()(quint32 p) const { return p == target; }
#ifdef __SSE2__
    __m128i in4(__m128i v) const {
        return _mm_cmpeq_epi32(v, _mm_set1_epi32(int(target)));
    }
#endif
};

// Border style: anything opaque but the border colour.
struct NotBorder {
    quint32 border;
    bool operator()(quint32 p) const { return p != border && p >= Opaque; }
#ifdef __SSE2__
    __m128i in4(__m128i v) const {
        const __m128i alpha = _mm_set1_epi32(int(Opaque));
        const __m128i opaque = _mm_cmpeq_epi32(_mm_and_si128(v, alpha), alpha);
        return _mm_andnot_si128(_mm_cmpeq_epi32(v, _mm_set1_epi32(int(border))), opaque);
    }
#endif
};

// The region's test at a pixel: its colour, and for a marking walk (`Marked`) not taken yet
// (`seen` is that row of Seen). A walk that needs no marks is compiled without them: the tests
// of a lattice's single pixels are most of its walk.
template <class ColourTest, bool Marked> struct Inside {
    using Colour = ColourTest;
    static constexpr bool marked = Marked;
    Colour colour;
    const std::uint64_t* seen = nullptr;
    bool operator()(const quint32* row, int x) const {
        if constexpr (Marked)
            return colour(row[x]) && !(seen[x >> 6] >> (x & 63) & 1);
        else
            return colour(row[x]);
    }
};

// Bit i tells whether pixel x + i of the row is inside the region, for sixteen pixels.
template <class In>
inline __attribute__((always_inline)) int mask16(const quint32* row, int x, In in) {
#ifdef __SSE2__
    const auto* v = reinterpret_cast<const __m128i*>(row + x);
    auto four = [&](int k) {
        return _mm_movemask_ps(_mm_castsi128_ps(in.colour.in4(_mm_loadu_si128(v + k))));
    };
    int m = four(0) | four(1) << 4 | four(2) << 8 | four(3) << 12;
#else
    int m = 0;
    for (int i = 0; i < 16; ++i)
        m |= int(in.colour(row[x + i])) << i;
#endif
    if constexpr (In::marked)
        m &= ~int(seenFrom(in.seen, x) & 0xFFFF);
    return m;
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define RASKRASKA_FILL_AVX2 1
// Long runs and long walls, 32 pixels a step where the processor has AVX2: an open area's rows
// are thousands of pixels, and the test, not the memory, bounded the sixteen-pixel steps.
template <class Colour>
__attribute__((target("avx2"))) inline __m256i in8(const Colour& c, __m256i v) {
    if constexpr (std::is_same_v<Colour, SameColour>) {
        return _mm256_cmpeq_epi32(v, _mm256_set1_epi32(int(c.target)));
    } else {
        const __m256i alpha = _mm256_set1_epi32(int(Opaque));
        const __m256i opaque = _mm256_cmpeq_epi32(_mm256_and_si256(v, alpha), alpha);
        return _mm256_andnot_si256(_mm256_cmpeq_epi32(v, _mm256_set1_epi32(int(c.border))), opaque);
    }
}

// Bit i tells whether pixel x + i is inside, for 32 pixels.
template <class In>
__attribute__((target("avx2"))) inline quint32 mask32(const quint32* row, int x, In in) {
    const auto* v = reinterpret_cast<const __m256i*>(row + x);
    quint32 m = 0;
    for (int k = 0; k < 4; ++k)
        m |= quint32(
                 _mm256_movemask_ps(_mm256_castsi256_ps(in8(in.colour, _mm256_loadu_si256(v + k)))))
             << (8 * k);
    if constexpr (In::marked)
        m &= ~quint32(seenFrom(in.seen, x));
    return m;
}

// Whether all 64 pixels from x are inside (`all`), or, for `all` false, whether they are surely
// all outside (their colour, or the marks); one test of the 64 where a run or a wall goes on.
template <class In>
__attribute__((target("avx2"))) inline bool uniform64(const quint32* row, int x, In in, bool all) {
    if constexpr (In::marked) {
        const std::uint64_t marks = seenFrom(in.seen, x);
        if (all && marks)
            return false;
        if (!all && !~marks)
            return true;
    }
    const auto* v = reinterpret_cast<const __m256i*>(row + x);
    __m256i inside = in8(in.colour, _mm256_loadu_si256(v)), every = inside;
    for (int k = 1; k < 8; ++k) {
        const __m256i e = in8(in.colour, _mm256_loadu_si256(v + k));
        inside = _mm256_or_si256(inside, e);
        every = _mm256_and_si256(every, e);
    }
    return all ? _mm256_movemask_epi8(every) == -1 : _mm256_testz_si256(inside, inside);
}

// The first index in [x, limit) inside the region (`want`) or outside it, or where fewer than 64
// pixels are left.
template <class In>
__attribute__((target("avx2"))) int longFirstWhere(const quint32* row, int x, int limit, In in,
                                                   bool want) {
    const quint32 other = want ? 0 : ~0u; // 32 pixels none of which is wanted
    for (; x + 64 <= limit; x += 64) {
        if (uniform64(row, x, in, !want))
            continue;
        for (int k = 0; k < 64; k += 32)
            if (const quint32 m = mask32(row, x + k, in); m != other)
                return x + k + std::countr_zero(m ^ other);
    }
    return x;
}

// The first index <= x where the run holding x - 1 starts, walked back 64 pixels at a time while
// they are all inside; or x below 64, where fewer are left.
template <class In>
__attribute__((target("avx2"))) int longRunStart(const quint32* row, int x, In in) {
    for (; x >= 64; x -= 64) {
        if (uniform64(row, x - 64, in, true))
            continue;
        for (int k = 32; k <= 64; k += 32)
            if (const quint32 m = mask32(row, x - k, in); m != ~0u)
                return x - k + 32 - std::countl_one(m);
    }
    return x;
}

// n pixels of one colour, eight a store.
__attribute__((target("avx2"))) void fillAvx2(quint32* to, int n, quint32 colour) {
    const __m256i c = _mm256_set1_epi32(int(colour));
    int i = 0;
    for (; i + 8 <= n; i += 8)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + i), c);
    for (; i < n; ++i)
        to[i] = colour;
}

const bool hasAvx2 = __builtin_cpu_supports("avx2");
#endif

// First index in [x, limit) whose pixel is inside the region (`want`) or outside it, or limit:
// open areas are long runs and long walls, so the test goes sixteen pixels at a time, then 64
// where it can.
template <class In>
inline __attribute__((always_inline)) int firstWhere(const quint32* row, int x, int limit, In in,
                                                     bool want) {
    const int other = want ? 0 : 0xFFFF; // sixteen pixels none of which is wanted
    if (x + 16 <= limit) {
        const int m = mask16(row, x, in);
        if (m != other)
            return x + std::countr_zero(unsigned(m ^ other));
        x += 16;
#ifdef RASKRASKA_FILL_AVX2
        if (hasAvx2) {
            x = longFirstWhere(row, x, limit, in, want);
            if (x + 64 <= limit)
                return x;
        }
#endif
    }
    while (x + 16 <= limit) {
        const int m = mask16(row, x, in);
        if (m != other)
            return x + std::countr_zero(unsigned(m ^ other));
        x += 16;
    }
    while (x < limit && in(row, x) != want)
        ++x;
    return x;
}

// First index >= x where the row leaves the region (or w).
template <class In>
inline __attribute__((always_inline)) int runEnd(const quint32* row, int x, int w, In in) {
    // Corridors are narrow: a few pixels one by one before the wide test.
    for (const int stop = std::min(w, x + 4); x < stop; ++x)
        if (!in(row, x))
            return x;
    return firstWhere(row, x, w, in, false);
}

// First index <= x where the run holding x starts (row[x] is inside): a long run is walked back
// sixteen pixels at a time as well, then 32.
template <class In>
inline __attribute__((always_inline)) int runStart(const quint32* row, int x, In in) {
    for (const int stop = std::max(0, x - 4); x > stop; --x)
        if (!in(row, x - 1))
            return x;
    if (x >= 16) {
        const int m = mask16(row, x - 16, in);
        if (m != 0xFFFF)
            return x - std::countl_one(quint16(m));
        x -= 16;
#ifdef RASKRASKA_FILL_AVX2
        if (hasAvx2) {
            const int at = longRunStart(row, x, in);
            if (at >= 64 || (at > 0 && !in(row, at - 1)))
                return at;
            x = at;
        }
#endif
    }
    while (x >= 16) {
        const int m = mask16(row, x - 16, in);
        if (m != 0xFFFF)
            return x - std::countl_one(quint16(m));
        x -= 16;
    }
    while (x > 0 && in(row, x - 1))
        --x;
    return x;
}

// First index in [x, limit) that is inside the region (or limit): walls above and below a long
// run are skipped the same way.
template <class In>
inline __attribute__((always_inline)) int nextInside(const quint32* row, int x, int limit, In in) {
    return firstWhere(row, x, limit, in, true);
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
    const PatternTiling* tiling = nullptr; // with a pattern
    Seen* seen = nullptr;                  // a marking walk's

    // Paints [x0, x1] of row y.
    void operator()(int y, int x0, int x1) const {
        if (seen)
            seen->mark(y, x0, x1);
        quint32* row = bits + y * stride;
        if (!pattern) {
            if (x1 - x0 < 8) { // corridors and lattices: a call would cost more than the pixels
                for (int x = x0; x <= x1; ++x)
                    row[x] = colour;
            } else {
#ifdef RASKRASKA_FILL_AVX2
                if (hasAvx2) {
                    fillAvx2(row + x0, x1 + 1 - x0, colour);
                    return;
                }
#endif
                std::fill(row + x0, row + x1 + 1, colour);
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
            const __m128i opaque = _mm_set1_epi32(int(Opaque));
            for (; i + 4 <= n; i += 4)
                _mm_storeu_si128(
                    reinterpret_cast<__m128i*>(row + x + i),
                    _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + px + i)),
                                 opaque));
#endif
            for (; i < n; ++i)
                row[x + i] = src[px + i] | Opaque;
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

// What a walk painted: per row, the columns it painted between. Together they bound the fill,
// and a marking walk clears its marks over them.
class Painted {
public:
    // Nothing is kept without `left` and `right` (kept for reuse).
    Painted(int h, std::vector<int>* left, std::vector<int>* right)
        : m_left(left)
        , m_right(right) {
        if (left) {
            left->assign(size_t(h), INT_MAX);
            right->assign(size_t(h), -1);
        }
    }
    void add(int y, int x0, int x1) {
        if (!m_left)
            return;
        (*m_left)[size_t(y)] = std::min((*m_left)[size_t(y)], x0);
        (*m_right)[size_t(y)] = std::max((*m_right)[size_t(y)], x1);
    }
    QRect bounds() const {
        QRect r;
        for (size_t y = 0; m_left && y < m_left->size(); ++y)
            if ((*m_right)[y] >= 0)
                r |= QRect((*m_left)[y], int(y), (*m_right)[y] - (*m_left)[y] + 1, 1);
        return r;
    }
    // Clears the marks the walk left in `seen`.
    void unmark(Seen& seen) const {
        for (size_t y = 0; y < m_left->size(); ++y)
            if ((*m_right)[y] >= 0)
                seen.clear(int(y), (*m_left)[y], (*m_right)[y]);
    }

private:
    std::vector<int>* m_left;
    std::vector<int>* m_right;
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
template <class In>
bool scanFill(quint32* bits, qsizetype stride, int w, int h, QPoint start,
              typename In::Colour colour, const Painter& paint, Painted& painted,
              std::vector<Segment>& stack) {
    // The test on row y: its colour, and for a marking walk the row's marks.
    const auto insideOn = [&](int y) {
        if constexpr (In::marked)
            return In{colour, paint.seen->row(y)};
        else
            return In{colour};
    };
    // A run costs as much as painting a few dozen pixels, a pixel of the bitmask flood about as
    // much as three: below 16 pixels a run the flood is the cheaper walk. Runs, not segments:
    // a lattice's segment joins a row of single pixels.
    constexpr int Window = 4096;
    constexpr qint64 ShortWalk = 16 * Window;
    int runs = 0;
    qint64 pixels = 0;
    stack.clear();
    auto paintRun = [&](int y, int x0, int x1) {
        paint(y, x0, x1);
        pixels += x1 - x0 + 1;
        ++runs;
        painted.add(y, x0, x1);
    };
    auto push = [&](int y, int x0, int x1, int dy) {
        if (y >= 0 && y < h)
            stack.push_back({y, x0, x1, dy});
    };

    {
        const quint32* row = bits + start.y() * stride;
        const In inside = insideOn(start.y());
        const int left = runStart(row, start.x(), inside);
        const int right = runEnd(row, start.x(), w, inside) - 1;
        paintRun(start.y(), left, right);
        push(start.y() + 1, left, right, 1);
        push(start.y() - 1, left, right, -1);
    }

    while (!stack.empty()) {
        if (runs >= Window) {
            if (pixels < ShortWalk)
                return false;
            runs = 0;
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
        const In inside = insideOn(s.y);
        const int childY = s.y + s.dy;
        const quint32* childRow = childY >= 0 && childY < h ? bits + childY * stride : nullptr;
        size_t lastChild = SIZE_MAX; // where this segment's latest push of childY lies
        int x = s.x0;
        while (x <= s.x1) {
            if (!inside(row, x)) {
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
                const In below = insideOn(childY);
                int join = top.x1 + 1;
                while (join <= left && join <= top.x1 + 8 && below(childRow, join))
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
    Seen seen;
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

    // Where the walk handed over, a bitmask flood takes the rest of the region, without the
    // pixels the walk marked.
    Scratch& work = scratch();
    auto floodTheRest = [&](BitFlood::Test test, const Seen* seen) {
        BitFlood& flood = work.flood;
        flood.start(page, test, region, seen ? seen->rowsData() : nullptr,
                    seen ? seen->stride() : 0);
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
            // Painted pixels leave the region by their colour: no marks.
            Painted walked(h, painted ? &work.left : nullptr, &work.right);
            QRect rest;
            if (!scanFill<Inside<SameColour, false>>(bits, stride, w, h, start, {region},
                                                     {bits, stride, fillColour, nullptr}, walked,
                                                     work.pending))
                rest = floodTheRest(BitFlood::Test::Equal, nullptr);
            if (painted)
                *painted = walked.bounds() | rest;
            return true;
        }
    } else if (seed == region) {
        return false;
    }

    // Painted pixels may still look like the region (a border fill, a pattern): the walk marks
    // what it took.
    Painted walked(h, &work.left, &work.right);
    std::optional<PatternTiling> tiling;
    if (usePattern)
        tiling.emplace(pattern, w, h);
    work.seen.reset(w, h);
    const Painter marker{
        bits,      stride, fillColour, usePattern ? &pattern : nullptr, tiling ? &*tiling : nullptr,
        &work.seen};
    QRect rest;
    if (style == Style::Surface) {
        if (!scanFill<Inside<SameColour, true>>(bits, stride, w, h, start, {region}, marker, walked,
                                                work.pending))
            rest = floodTheRest(BitFlood::Test::Equal, &work.seen);
    } else if (!scanFill<Inside<NotBorder, true>>(bits, stride, w, h, start, {region}, marker,
                                                  walked, work.pending)) {
        rest = floodTheRest(BitFlood::Test::OpaqueNotEqual, &work.seen);
    }
    walked.unmark(work.seen);
    if (painted)
        *painted = walked.bounds() | rest;
    return true;
}

} // namespace canvas
