#include "canvas/gap_fill.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <initializer_list>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace canvas {

namespace {

constexpr quint32 PureBlack = 0xFF000000u;

// What a byte of the work buffer says about its pixel. The buffer has a one-pixel frame of
// Black around the page, so walks need no bounds checks and the page edge counts as an outline.
enum : std::uint8_t {
    Outside = 0,    // neither the region nor black: another colour that stops a surface fill
    Inside = 1,     // the fill could paint it
    Black = 2,      // pure black, or the frame
    Narrow = 3,     // reached by the fill, within r of black
    Wide = 4,       // reached by the fill, farther than r from black
    Near = 5,       // on the press's side of a gap, a short stretch from its wide part or in it
    NearBeyond = 6, // on the press's side, farther along the narrow pixels
    Far = 7,        // beyond a gap, a short stretch from a wide part there or in it
    FarBeyond = 8,  // beyond a gap, farther along the narrow pixels
    Seen = 9,       // walked over while looking for the press's wide part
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

using Word = std::uint64_t;

// Bit j of `out` (`words` words) says whether byte c0 + j of `row` is Black; only bits
// [lo, hi) are read from the row, the others count as not black.
void blackBits(const std::uint8_t* row, int c0, int lo, int hi, Word* out, int words) {
    for (int k = 0; k < words; ++k) {
        const int base = k * 64, end = std::min(hi, base + 64);
        Word bits = 0;
        int j = std::max(lo, base);
#ifdef __SSE2__
        const __m128i black = _mm_set1_epi8(Black);
        for (; j + 16 <= end; j += 16)
            bits |= Word(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(
                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + (c0 + j))), black))))
                    << (j - base);
#endif
        for (; j < end; ++j)
            bits |= Word(row[c0 + j] == Black) << (j - base);
        out[k] = bits;
    }
}

// A row of bits widened by s on both sides: dst = src | src moved s places either way. The
// rows have zero words around them (at least one more than s / 64 on each side, and one word
// past the end), so the moves read past the ends without checks.
void widen(const Word* src, Word* dst, int words, int s) {
    const int q = s / 64, b = s % 64;
    int i = 0;
#ifdef __SSE2__
    // Two words at a time; a move by 64 bits gives zero, so b == 0 needs no case of its own.
    const __m128i in = _mm_cvtsi32_si128(b), out = _mm_cvtsi32_si128(64 - b);
    auto load = [&](int k) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + k)); };
    for (; i < words; i += 2) {
        const __m128i up =
            _mm_or_si128(_mm_sll_epi64(load(i - q), in), _mm_srl_epi64(load(i - q - 1), out));
        const __m128i down =
            _mm_or_si128(_mm_srl_epi64(load(i + q), in), _mm_sll_epi64(load(i + q + 1), out));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                         _mm_or_si128(load(i), _mm_or_si128(up, down)));
    }
#else
    for (; i < words; ++i) {
        const Word up = b ? (src[i - q] << b) | (src[i - q - 1] >> (64 - b)) : src[i - q];
        const Word down = b ? (src[i + q] >> b) | (src[i + q + 1] << (64 - b)) : src[i + q];
        dst[i] = src[i] | up | down;
    }
#endif
}

// dst = the OR of the rows, word by word (an even number of words may be written).
void orRows(const std::vector<const Word*>& rows, Word* dst, int words) {
    int i = 0;
#ifdef __SSE2__
    for (; i < words; i += 2) {
        __m128i v = _mm_setzero_si128();
        for (const Word* row : rows)
            v = _mm_or_si128(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), v);
    }
#endif
    for (; i < words; ++i) {
        Word v = 0;
        for (const Word* row : rows)
            v |= row[i];
        dst[i] = v;
    }
}

// Sixteen bits of a row of bits from bit p on.
inline unsigned bitsAt(const Word* bits, int p) {
    const int k = p >> 6, b = p & 63;
    const Word v = (bits[k] >> b) | (b ? bits[k + 1] << (64 - b) : 0);
    return unsigned(v & 0xFFFF);
}

// Narrow bytes of a row whose bit in `near` is clear become Wide (bit `first` is byte 0);
// returns how many.
qint64 turnWide(std::uint8_t* row, const Word* near, int first, int n) {
    qint64 count = 0;
    int x = 0;
#ifdef __SSE2__
    const __m128i narrow = _mm_set1_epi8(Narrow), step = _mm_set1_epi8(Wide - Narrow);
    const __m128i one = _mm_set1_epi8(1);
    __m128i sums = _mm_setzero_si128(); // two 64-bit counts
    const __m128i bit = _mm_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
    for (; x + 16 <= n; x += 16) {
        const unsigned m = bitsAt(near, first + x); // one bit a byte, spread out below
        const __m128i spread =
            _mm_unpacklo_epi64(_mm_set1_epi8(char(m & 0xFF)), _mm_set1_epi8(char(m >> 8)));
        const __m128i isNear = _mm_cmpeq_epi8(_mm_and_si128(spread, bit), bit);
        auto* p = reinterpret_cast<__m128i*>(row + x);
        const __m128i v = _mm_loadu_si128(p);
        const __m128i turn = _mm_andnot_si128(isNear, _mm_cmpeq_epi8(v, narrow));
        sums = _mm_add_epi64(sums, _mm_sad_epu8(_mm_and_si128(turn, one), _mm_setzero_si128()));
        _mm_storeu_si128(p, _mm_add_epi8(v, _mm_and_si128(turn, step)));
    }
    count = _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_unpackhi_epi64(sums, sums));
#endif
    for (; x < n; ++x) {
        const int j = first + x;
        if (row[x] == Narrow && !((near[j >> 6] >> (j & 63)) & 1)) {
            row[x] = Wide;
            ++count;
        }
    }
    return count;
}

// First index in [x, limit) whose byte is (or, with `inRange` false, is not) within [lo, hi].
int nextInRange(const std::uint8_t* row, int x, int limit, std::uint8_t lo, std::uint8_t hi,
                bool inRange) {
#ifdef __SSE2__
    const __m128i vlo = _mm_set1_epi8(char(lo)), vhi = _mm_set1_epi8(char(hi));
    const unsigned flip = inRange ? 0u : 0xFFFFu;
    while (x + 16 <= limit) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
        const __m128i in = _mm_cmpeq_epi8(_mm_min_epu8(_mm_max_epu8(v, vlo), vhi), v);
        if (const unsigned m = unsigned(_mm_movemask_epi8(in)) ^ flip)
            return x + std::countr_zero(m);
        x += 16;
    }
#endif
    while (x < limit && (row[x] >= lo && row[x] <= hi) != inRange)
        ++x;
    return x;
}

// Paints the pixels whose work byte lies within [lo, hi], as FloodFill paints a region: the
// brush's colour, or its pattern tiled from the page's origin. Returns the bounds painted.
QRect paintLabelled(QImage& page, const std::uint8_t* cls, qsizetype stride, QRect box,
                    const FillBrush& brush, std::uint8_t lo, std::uint8_t hi) {
    QImage pattern;
    if (brush.pattern && !brush.pattern->isNull())
        pattern = brush.pattern->convertToFormat(QImage::Format_RGB32);
    const quint32 colour = quint32(brush.colour) | PureBlack;
    const int end = box.right() + 1;
    QRect painted;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        const std::uint8_t* row = cls + (y + 1) * stride + 1;
        auto* px = reinterpret_cast<quint32*>(page.scanLine(y));
        const quint32* src =
            pattern.isNull()
                ? nullptr
                : reinterpret_cast<const quint32*>(pattern.constScanLine(y % pattern.height()));
        int first = INT_MAX, last = -1;
        for (int x = nextInRange(row, box.left(), end, lo, hi, true); x < end;
             x = nextInRange(row, x, end, lo, hi, true)) {
            const int start = x;
            x = nextInRange(row, x, end, lo, hi, false);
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

// Calls f(i) for each pixel of the window whose class is one of `classes` and that has a
// 4-neighbour of class `beside`, sixteen at a time: most of a window is open paper or narrow band
// far from the other kind.
template <class F>
void forEachBeside(const std::uint8_t* cls, qsizetype stride, QRect window,
                   std::initializer_list<std::uint8_t> classes, std::uint8_t beside, F f) {
    auto is = [&](std::uint8_t c) {
        return std::find(classes.begin(), classes.end(), c) != classes.end();
    };
    for (int y = window.top(); y <= window.bottom(); ++y) {
        const qsizetype rowStart = y * stride;
        int x = window.left();
#ifdef __SSE2__
        for (; x + 16 <= window.right() + 1; x += 16) {
            const std::uint8_t* p = cls + rowStart + x;
            const __m128i v = load16(p);
            __m128i in = _mm_setzero_si128();
            for (const std::uint8_t c : classes)
                in = _mm_or_si128(in, _mm_cmpeq_epi8(v, _mm_set1_epi8(char(c))));
            for (int m = _mm_movemask_epi8(_mm_and_si128(in, touching(p, stride, beside))); m;
                 m &= m - 1)
                f(rowStart + x + std::countr_zero(unsigned(m)));
        }
#endif
        for (; x <= window.right(); ++x) {
            const qsizetype i = rowStart + x;
            if (is(cls[i]) && (cls[i - 1] == beside || cls[i + 1] == beside ||
                               cls[i - stride] == beside || cls[i + stride] == beside))
                f(i);
        }
    }
}

struct Walk {
    size_t seeds = 0, count = 0; // in the walk: the wide pixels it starts from, then those taken
    int reach = 0;               // the farthest step of a pixel Near took
};

// The narrow pixels of `window` (buffer coordinates) go to the side whose wide part (Near or
// Far) is fewer steps away along them, a tie to Near: a walk outward from both sides at once,
// Near's pixels first on every step. Those more than `shortStretch` steps out become
// NearBeyond or FarBeyond. Narrow pixels beyond the window are held back meanwhile.
Walk shareNarrow(std::uint8_t* cls, qsizetype stride, QRect window, int shortStretch,
                 std::vector<std::int32_t>& nearSeeds, std::vector<std::int32_t>& farSeeds,
                 std::vector<std::int32_t>& walk, std::vector<std::int32_t>& held) {
    held.clear();
    auto hold = [&](qsizetype i) {
        if (cls[i] == Narrow) {
            cls[i] = Seen;
            held.push_back(std::int32_t(i));
        }
    };
    for (int x = window.left(); x <= window.right(); ++x) {
        hold((window.top() - 1) * stride + x);
        hold((window.bottom() + 1) * stride + x);
    }
    for (int y = window.top(); y <= window.bottom(); ++y) {
        hold(y * stride + window.left() - 1);
        hold(y * stride + window.right() + 1);
    }

    // The walk starts from the wide pixels beside narrow ones.
    nearSeeds.clear();
    farSeeds.clear();
    forEachBeside(cls, stride, window, {Near, Far}, Narrow, [&](qsizetype i) {
        (cls[i] == Near ? nearSeeds : farSeeds).push_back(std::int32_t(i));
    });
    Walk result;
    result.seeds = nearSeeds.size() + farSeeds.size();
    const size_t room = result.seeds + size_t(window.width()) * size_t(window.height());
    if (walk.size() < room)
        walk.resize(room); // kept for the next call: never shrunk, so never cleared again
    std::copy(farSeeds.begin(), farSeeds.end(),
              std::copy(nearSeeds.begin(), nearSeeds.end(), walk.begin()));

    // A step at a time, over the pixels the step before took; Near's come first on each, as
    // its seeds do. Without branches on what a neighbour is: every neighbour is written back
    // and appended, and the end of the walk moves on only past those taken.
    size_t tail = result.seeds;
    size_t begin = 0;
    for (int step = 1; begin < tail; ++step) {
        const size_t end = tail;
        const std::uint8_t beyond = step > shortStretch;
        for (size_t head = begin; head < end; ++head) {
            const std::int32_t p = walk[head];
            const bool near = cls[p] < Far;
            const std::uint8_t side = std::uint8_t((near ? Near : Far) + beyond);
            const size_t before = tail;
            auto take = [&](std::int32_t q) {
                std::uint8_t& c = cls[q];
                const bool narrow = c == Narrow;
                c = narrow ? side : c;
                walk[tail] = q;
                tail += narrow;
            };
            take(p - 1);
            take(p + 1);
            take(p - std::int32_t(stride));
            take(p + std::int32_t(stride));
            if (near && tail != before)
                result.reach = step;
        }
        begin = end;
    }
    result.count = tail;
    for (const std::int32_t i : held)
        cls[i] = Narrow;
    return result;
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

// Joins to the press's side the wide parts beyond the holes of `detail`: each Far part within
// `reach` steps along the narrow pixels of one of the fence's pixels inside those holes becomes
// Near. Run between walks, when the narrow pixels are Narrow again. Returns whether it joined any.
bool joinBehind(std::uint8_t* cls, qsizetype stride, const std::vector<QPoint>& fence,
                const std::vector<QRect>& detail, int reach, std::vector<std::int32_t>& queue,
                std::vector<std::int32_t>& scratch) {
    queue.clear();
    std::vector<qsizetype> behind;
    auto visit = [&](qsizetype i) {
        if (cls[i] == Narrow) {
            cls[i] = Seen;
            queue.push_back(std::int32_t(i));
        } else if (cls[i] == Far) {
            behind.push_back(i);
        }
    };
    for (const QPoint& p : fence)
        if (std::any_of(detail.begin(), detail.end(),
                        [&](const QRect& r) { return r.contains(p); }))
            visit((p.y() + 1) * stride + p.x() + 1);
    for (size_t head = 0, end = queue.size(); head < end && reach > 0; end = queue.size(), --reach)
        for (; head < end; ++head)
            for (const qsizetype s : {qsizetype(-1), qsizetype(1), -stride, stride})
                visit(queue[head] + s);
    for (const std::int32_t i : queue)
        cls[i] = Narrow;
    bool joined = false;
    for (const qsizetype i : behind)
        if (cls[i] == Far) {
            floodBytes(cls, stride, i, Far, Near, scratch, [](int) {});
            joined = true;
        }
    return joined;
}

// Whether every pixel of the page lies within r of black (the disc of r² + r; the page's edge
// counts as black), so that no pixel is wide, nothing can leak, and the plain fill is the answer.
// The square of side 2c - 1 around any pixel fits in its disc, and holds a whole cell of the
// c-pixel grid unless it reaches past the page's edge: so black in every whole cell is enough.
// A drawing has an empty cell in its first rows and the look ends there; a maze or a hatched page
// is read through once, where the region's own walk would cost many times more.
bool blackInEveryCell(const QImage& page, int r) {
    const int c = int(std::floor(std::sqrt((r * r + r) / 2.0))) + 1;
    const int columns = page.width() / c;
    std::vector<std::uint8_t> found(static_cast<size_t>(columns));
    for (int y0 = 0; y0 + c <= page.height(); y0 += c) {
        std::fill(found.begin(), found.end(), 0);
        for (int y = y0; y < y0 + c; ++y) {
            const auto* row = reinterpret_cast<const quint32*>(page.constScanLine(y));
            for (int k = 0; k < columns; ++k)
                if (!found[size_t(k)]) {
                    const quint32* cell = row + k * c;
                    found[size_t(k)] = std::find(cell, cell + c, PureBlack) != cell + c;
                }
        }
        if (std::find(found.begin(), found.end(), 0) != found.end())
            return false;
    }
    return true;
}

} // namespace

qint64 GapFill::NearBlack::markWide(std::uint8_t* cls, qsizetype stride, QRect box, QSize size,
                                    int r) {
    // The columns whose black can reach the box: bit j of a row is column c0 + j. They run r
    // past the buffer's edge where the box is near it (no black there), so every bit the box's
    // widened bits come from is one of them: the zero words around a row are never read as
    // part of a disc.
    const int c0 = box.left() - r, c1 = box.right() + r;
    const int words = (c1 - c0 + 64) / 64, pad = r / 64 + 2, span = words + 2 * pad;
    const int bufferLo = std::max(0, -c0), bufferHi = std::min(c1, size.width() - 1) - c0 + 1;
    // The disc's half-width at each |dy|, and the distinct half-widths, ascending.
    std::vector<int> halfWidth(size_t(r) + 1), widths;
    for (int k = 0; k <= r; ++k)
        halfWidth[size_t(k)] = int(std::floor(std::sqrt(double(r * r + r - k * k))));
    widths.assign(halfWidth.rbegin(), halfWidth.rend());
    widths.erase(std::unique(widths.begin(), widths.end()), widths.end());
    std::vector<int> level(size_t(r) + 1); // which of the widths |dy| uses
    for (int k = 0; k <= r; ++k)
        level[size_t(k)] = int(
            std::lower_bound(widths.begin(), widths.end(), halfWidth[size_t(k)]) - widths.begin());
    const int levels = int(widths.size()), ringRows = 2 * r + 1;
    m_ring.assign(size_t(ringRows) * size_t(levels) * size_t(span), 0);
    m_step.assign(2 * size_t(span), 0);
    m_near.assign(size_t(span), 0);
    auto widened = [&](int y, int l) {
        return m_ring.data() + (size_t(y % ringRows) * size_t(levels) + size_t(l)) * size_t(span) +
               pad;
    };
    Word* const scratch[2] = {m_step.data() + pad, m_step.data() + span + pad};
    auto widenRow = [&](int y) { // row y's black, widened to every half-width
        Word* cur = scratch[0];
        blackBits(cls + y * stride, c0, bufferLo, bufferHi, cur, words);
        int done = 0;
        for (int l = 0; l < levels; ++l)
            while (done < widths[size_t(l)]) {
                // Widening by s after `done` leaves no hole while s <= 2 * done + 1.
                const int s = std::min(widths[size_t(l)] - done, 2 * done + 1);
                done += s;
                Word* next =
                    done == widths[size_t(l)] ? widened(y, l) : scratch[cur == scratch[0] ? 1 : 0];
                widen(cur, next, words, s);
                cur = next;
            }
    };

    // Rows beyond the buffer add nothing: its frame row, black all across, is nearer.
    const int ylo = std::max(0, box.top() - r), yhi = std::min(size.height() - 1, box.bottom() + r);
    int ready = ylo - 1;
    Word* near = m_near.data() + pad;
    std::vector<const Word*> rowsNear;
    qint64 wide = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        while (ready < std::min(y + r, yhi))
            widenRow(++ready);
        rowsNear.clear();
        for (int yy = std::max(ylo, y - r); yy <= std::min(yhi, y + r); ++yy)
            rowsNear.push_back(widened(yy, level[size_t(std::abs(yy - y))]));
        orRows(rowsNear, near, words);
        wide += turnWide(cls + y * stride + box.left(), near, box.left() - c0, box.width());
    }
    return wide;
}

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
    const int r = std::clamp((gap + 1) / 2, 1, 120);
    if (blackInEveryCell(page, r))
        return plain();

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
    const int cap = r + 1;
    for (int y = all.y0 - cap; y <= all.y1 + cap; ++y)
        prepare(y);                            // black within reach of the region
    const qint64 minArea = std::max(4, r * r); // a far side smaller than this is no leak
    if (all.count < 2 * minArea)
        return plain();

    // 3. Its wide pixels: none of the disc of radius r (r² + r, a rounder disc) around them is
    // black. The disc is a stack of rows of half-width halfWidth(|dy|): a pixel is near black
    // when the row dy away, widened by that half-width, has black above it. Rows are bits,
    // 64 pixels a word, so widening a row is a few shifted ORs.
    const int X0 = all.x0, X1 = all.x1, Y0 = all.y0, Y1 = all.y1; // buffer coordinates
    const int bw = X1 - X0 + 1;
    qint64 wide = m_nearBlack.markWide(cls, stride, QRect(QPoint(X0, Y0), QPoint(X1, Y1)),
                                       QSize(w + 2, h + 2), r);

    const QRect box(X0 - 1, Y0 - 1, bw, Y1 - Y0 + 1); // page coordinates
    auto paintRegion = [&] {                          // the plain fill's region, pixel for pixel
        Result result;
        result.changed = paintLabelled(page, cls, stride, box, brush, Narrow, Seen);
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
    // A hole holds from both sides: between the press's part and a part beyond, as soon as the
    // larger of the two is a room. From a room every part beyond counts, down to the smallest
    // area; from a smaller part only a room does. A smaller part beyond a narrow place is then
    // a pocket (between whiskers, in a sharp corner, the odd wider spot of a band of spokes): it
    // goes back to the narrow pixels and stays part of the area, as the plain fill paints it.
    const qint64 room = std::max<qint64>(minArea, 16LL * r * r);
    const qint64 least = own.count >= room ? minArea : room; // the smallest part that counts
    if (wide - own.count < least)
        return paintRegion();
    qint64 rooms = 0;
    std::vector<std::int32_t> pocket;
    for (int y = Y0; y <= Y1; ++y) {
        const std::uint8_t* row = cls + y * stride;
        for (int x = nextEqual(row, X0, X1 + 1, Wide); x <= X1;
             x = nextEqual(row, x + 1, X1 + 1, Wide)) {
            const qsizetype at = y * stride + x;
            const Flooded part = floodBytes(cls, stride, at, Wide, Far, pocket, [](int) {});
            if (part.count >= least)
                rooms += part.count;
            else
                floodBytes(cls, stride, at, Far, Narrow, pocket, [](int) {});
        }
    }
    if (rooms == 0)
        return paintRegion();

    // 5. Leaked. The narrow pixels go to the nearer side, walking along the region. Only the
    // press's side, and where it meets the other, decide what is painted and where the holes
    // are, so the walk runs in a window around the press's wide part. A narrow pixel the
    // press's side takes at step L lies within L of that part, and which side it (or a
    // neighbour) is nearer is decided within L + 2 of it: once twice the farthest step plus
    // two fits in the margin, the window gives what the whole region would. Else a wider one.
    const int shortStretch = r + 3; // see step 6
    const QRect whole(QPoint(X0, Y0), QPoint(X1, Y1));
    const QRect ownBox(QPoint(own.x0, own.y0), QPoint(own.x1, own.y1));
    QRect window;
    Walk walk;
    auto share = [&](QRect in) {
        window = in;
        walk = shareNarrow(cls, stride, window, shortStretch, m_queue, m_farSeeds, m_walk, m_held);
    };
    auto undo = [&] {
        for (size_t i = walk.seeds; i < walk.count; ++i)
            cls[m_walk[i]] = Narrow; // taken in this window: undone for the next
    };
    auto area = [](QRect rect) { return qint64(rect.width()) * rect.height(); };
    for (int margin = 4 * r + 16;;) {
        QRect around = ownBox.adjusted(-margin, -margin, margin, margin) & whole;
        if (2 * area(around) > area(whole))
            around = whole; // a second try would cost more than the window saves
        share(around);
        if (window == whole || 2 * walk.reach + 2 <= margin)
            break;
        undo();
        margin = std::max(2 * margin, 4 * walk.reach + 4);
    }

    // 6. Where the two sides meet. It is a hole in an outline only where the narrow stretch
    // is short on both sides, about an outline's thickness: the waist of an area between long
    // walls, or between thick outlines, is a closed corridor, and there the plain fill stands.
    // Near and Far (not their Beyond) mark the pixels a short stretch out.
    std::vector<QPoint> fence;
    const int cell = std::max(8, 2 * r);
    auto findHoles = [&] {
        fence.clear();
        forEachBeside(cls, stride, window, {Far}, Near, [&](qsizetype i) {
            fence.emplace_back(int(i % stride) - 1, int(i / stride) - 1);
        });
        return gatherGaps(fence, cell);
    };
    // Breaks in outlines stand apart. Three or more holes close together are a fence of the
    // drawing's own detail (a row of windows, hatching, fur), where the child means the plain
    // fill: seen on a page of houses, where a fill stopped at a row of windows. What lies behind
    // such a fence is joined to the press's side; holes elsewhere still hold.
    const int near = 5 * gap;
    auto inFence = [&](const std::vector<QRect>& holes, const QRect& hole) {
        int neighbours = 0;
        for (const QRect& other : holes)
            if ((other.center() - hole.center()).manhattanLength() <= near)
                ++neighbours; // itself included
        return neighbours >= 3;
    };
    std::vector<QRect> holes = findHoles();
    for (;;) {
        std::vector<QRect> detail;
        for (const QRect& hole : holes)
            if (inFence(holes, hole))
                detail.push_back(hole);
        if (holes.size() == detail.size())
            return paintRegion(); // no hole, or nothing but detail: the plain fill
        if (detail.empty())
            break;
        // The parts behind the detail are the press's too; the narrow pixels are shared out
        // again, over the whole region, between the sides that are still apart.
        undo();
        if (!joinBehind(cls, stride, fence, detail, shortStretch + 1, m_queue, m_farSeeds))
            return paintRegion();
        share(whole);
        holes = findHoles();
    }
    Result result;
    result.changed =
        paintLabelled(page, cls, stride, window.translated(-1, -1), brush, Near, NearBeyond);
    result.painted = true;
    result.gaps = std::move(holes);
    return result;
}

} // namespace canvas
