#include "library/colour_edges.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define RASKRASKA_EDGES_AVX2 1
#endif

namespace library {

namespace {

// A ridge pixel's mark while the edges are followed: one that is part of an edge, one that
// may become part of one (above the low threshold), one that never will.
enum : uchar { Maybe = 0, Never = 1, Edge = 2 };

// tan(22.5 degrees) in 15 fractional bits: the gradient is nearer the row's direction when
// |dy| < tan(22.5) |dx|, nearer the column's when |dy| > tan(67.5) |dx| = (tan(22.5) + 2) |dx|.
constexpr int Tan22 = 13573;

// The working rows and marks, kept from one picture to the next on the thread.
struct Scratch {
    std::vector<short> dx[2], dy[2];   // the gradient of this row and the next
    std::vector<std::int32_t> size[3]; // its squared size of the rows above, at and below,
                                       // with a zero before and after each row
    std::vector<uchar> marks;          // (h + 2) x (w + 2), a border of Never around
    std::vector<uchar*> stack;         // edge pixels whose neighbours are still to be looked at
};

// Sobel at x of one plane, from its rows above, at and below.
inline void sobelAt(const uchar* up, const uchar* mid, const uchar* down, int l, int x, int r,
                    int& gx, int& gy) {
    gx = (up[r] - up[l]) + 2 * (mid[r] - mid[l]) + (down[r] - down[l]);
    gy = (down[l] + 2 * down[x] + down[r]) - (up[l] + 2 * up[x] + up[r]);
}

#ifdef RASKRASKA_EDGES_AVX2
// Sixteen bytes widened to sixteen 16-bit lanes.
__attribute__((target("avx2"))) inline __m256i load16(const uchar* p) {
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// Sixteen pixels a step of gradientRow, from x while x + 17 <= w; returns where it stopped.
// Sobel's values reach 4 * 255 each way, so they and the sums of their sizes fit in 16 bits.
__attribute__((target("avx2"))) int gradientAvx2(const uchar* const (&rows)[3][3], short* X,
                                                 short* Y, std::int32_t* S, int x, int w) {
    const __m256i zero = _mm256_setzero_si256();
    for (; x + 17 <= w; x += 16) {
        __m256i bestX = zero, bestY = zero, best = _mm256_set1_epi16(-1);
        for (int c = 0; c < 3; ++c) {
            const uchar* const* r = rows[c];
            const __m256i ul = load16(r[0] + x - 1), uc = load16(r[0] + x),
                          ur = load16(r[0] + x + 1);
            const __m256i ml = load16(r[1] + x - 1), mr = load16(r[1] + x + 1);
            const __m256i dl = load16(r[2] + x - 1), dc = load16(r[2] + x),
                          dr = load16(r[2] + x + 1);
            const __m256i gx = _mm256_add_epi16(
                _mm256_add_epi16(_mm256_sub_epi16(ur, ul), _mm256_sub_epi16(dr, dl)),
                _mm256_slli_epi16(_mm256_sub_epi16(mr, ml), 1));
            const __m256i gy = _mm256_sub_epi16(
                _mm256_add_epi16(_mm256_add_epi16(dl, dr), _mm256_slli_epi16(dc, 1)),
                _mm256_add_epi16(_mm256_add_epi16(ul, ur), _mm256_slli_epi16(uc, 1)));
            const __m256i m = _mm256_add_epi16(_mm256_abs_epi16(gx), _mm256_abs_epi16(gy));
            const __m256i take = _mm256_cmpgt_epi16(m, best);
            best = _mm256_max_epi16(m, best);
            bestX = _mm256_blendv_epi8(bestX, gx, take);
            bestY = _mm256_blendv_epi8(bestY, gy, take);
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(X + x), bestX);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(Y + x), bestY);
        // dx * dx + dy * dy of pairs: lanes 0-3 and 8-11 in `low`, 4-7 and 12-15 in `high`.
        const __m256i low = _mm256_unpacklo_epi16(bestX, bestY),
                      high = _mm256_unpackhi_epi16(bestX, bestY);
        const __m256i lowSize = _mm256_madd_epi16(low, low),
                      highSize = _mm256_madd_epi16(high, high);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(S + x),
                            _mm256_permute2x128_si256(lowSize, highSize, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(S + x + 8),
                            _mm256_permute2x128_si256(lowSize, highSize, 0x31));
    }
    return x;
}

__attribute__((target("avx2"))) inline __m256i load(const std::int32_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// Eight pixels a step of ridgeRow, from x while x + 8 <= w; returns where it stopped. The same
// tests as the plain loop there, as masks; the edge pixels are pushed onto `top`.
__attribute__((target("avx2"))) int ridgeAvx2(const short* X, const short* Y,
                                              const std::int32_t* up, const std::int32_t* at,
                                              const std::int32_t* down, std::int32_t low,
                                              std::int32_t high, uchar* marks, uchar**& top, int x,
                                              int w) {
    const __m256i lowV = _mm256_set1_epi32(low), highV = _mm256_set1_epi32(high),
                  tan22 = _mm256_set1_epi32(Tan22), one = _mm256_set1_epi32(1);
    for (; x + 8 <= w; x += 8) {
        const __m256i m = load(at + x);
        const __m256i above = _mm256_cmpgt_epi32(m, lowV);
        if (_mm256_testz_si256(above, above)) {
            std::uint64_t never = 0x0101010101010101u;
            std::memcpy(marks + x, &never, 8);
            continue;
        }
        const __m256i gx = _mm256_cvtepi16_epi32(
                          _mm_loadu_si128(reinterpret_cast<const __m128i*>(X + x))),
                      gy = _mm256_cvtepi16_epi32(
                          _mm_loadu_si128(reinterpret_cast<const __m128i*>(Y + x)));
        const __m256i ax = _mm256_abs_epi32(gx), ay = _mm256_slli_epi32(_mm256_abs_epi32(gy), 15);
        const __m256i tg22 = _mm256_mullo_epi32(ax, tan22);
        const __m256i tg67 = _mm256_add_epi32(tg22, _mm256_slli_epi32(ax, 16));
        const __m256i alongRow = _mm256_cmpgt_epi32(tg22, ay);
        const __m256i alongColumn = _mm256_cmpgt_epi32(ay, tg67);
        // m above one neighbour and at least the other, in the gradient's direction
        const __m256i rowPeak = _mm256_andnot_si256(_mm256_cmpgt_epi32(load(at + x + 1), m),
                                                    _mm256_cmpgt_epi32(m, load(at + x - 1)));
        const __m256i columnPeak = _mm256_andnot_si256(_mm256_cmpgt_epi32(load(down + x), m),
                                                       _mm256_cmpgt_epi32(m, load(up + x)));
        // the diagonal: up-right and down-left where dx and dy differ in sign, else up-left
        // and down-right, m above both
        const __m256i falling = _mm256_srai_epi32(_mm256_xor_si256(gx, gy), 31);
        const __m256i upSide = _mm256_blendv_epi8(load(up + x - 1), load(up + x + 1), falling);
        const __m256i downSide =
            _mm256_blendv_epi8(load(down + x + 1), load(down + x - 1), falling);
        const __m256i diagonalPeak =
            _mm256_and_si256(_mm256_cmpgt_epi32(m, upSide), _mm256_cmpgt_epi32(m, downSide));
        const __m256i peak = _mm256_blendv_epi8(
            _mm256_blendv_epi8(diagonalPeak, columnPeak, alongColumn), rowPeak, alongRow);
        const __m256i maybe = _mm256_and_si256(peak, above);
        const __m256i edge = _mm256_and_si256(maybe, _mm256_cmpgt_epi32(m, highV));
        // Never 1, Maybe 0, Edge 2: 1 + maybe (-1) - edge (-1) * 2
        const __m256i mark =
            _mm256_sub_epi32(_mm256_sub_epi32(_mm256_add_epi32(one, maybe), edge), edge);
        const __m256i words = _mm256_packs_epi32(mark, mark); // 0-3 0-3 4-7 4-7
        const __m128i bytes =
            _mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1));
        // bytes: 0-3 0-3 4-7 4-7 -> take 0-3 and 4-7
        const std::uint64_t packed = std::uint64_t(std::uint32_t(_mm_cvtsi128_si32(bytes))) |
                                     std::uint64_t(std::uint32_t(_mm_extract_epi32(bytes, 2)))
                                         << 32;
        std::memcpy(marks + x, &packed, 8);
        for (unsigned bits = unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(edge))); bits;
             bits &= bits - 1)
            *top++ = marks + x + std::countr_zero(bits);
    }
    return x;
}

const bool hasAvx2 = __builtin_cpu_supports("avx2");
#endif

// Row y's gradient: at each pixel the Sobel (dx, dy) of the plane that changes most and its
// squared size.
void gradientRow(const cv::Mat (&planes)[3], int y, short* X, short* Y, std::int32_t* S) {
    const int w = planes[0].cols, h = planes[0].rows;
    const uchar* rows[3][3];
    for (int c = 0; c < 3; ++c) {
        rows[c][0] = planes[c].ptr<uchar>(std::max(y - 1, 0));
        rows[c][1] = planes[c].ptr<uchar>(y);
        rows[c][2] = planes[c].ptr<uchar>(std::min(y + 1, h - 1));
    }
    auto one = [&](int x) {
        const int l = std::max(x - 1, 0), r = std::min(x + 1, w - 1);
        int best = -1;
        for (int c = 0; c < 3; ++c) {
            int gx = 0, gy = 0;
            sobelAt(rows[c][0], rows[c][1], rows[c][2], l, x, r, gx, gy);
            if (std::abs(gx) + std::abs(gy) > best) {
                best = std::abs(gx) + std::abs(gy);
                X[x] = short(gx);
                Y[x] = short(gy);
            }
        }
        S[x] = std::int32_t(X[x]) * X[x] + std::int32_t(Y[x]) * Y[x];
    };
    one(0);
    int x = 1;
#ifdef RASKRASKA_EDGES_AVX2
    if (hasAvx2)
        x = gradientAvx2(rows, X, Y, S, x, w);
#endif
    for (; x < w; ++x)
        one(x);
}

// Row y's ridge pixels marked (marks: the row's first pixel): where the gradient's size is a
// peak across its direction, rounded to the row, the column or a diagonal, and above `low`;
// Edge above `high` too, pushed onto `top`. `up`, `at` and `down` are the sizes of the rows
// above, at and below, each with a zero before and after.
void ridgeRow(const short* X, const short* Y, const std::int32_t* up, const std::int32_t* at,
              const std::int32_t* down, int w, std::int32_t low, std::int32_t high, uchar* marks,
              uchar**& top) {
    int x = 0;
#ifdef RASKRASKA_EDGES_AVX2
    if (hasAvx2)
        x = ridgeAvx2(X, Y, up, at, down, low, high, marks, top, x, w);
#endif
    for (; x < w; ++x) {
        const std::int32_t m = at[x];
        if (m <= low) {
            marks[x] = Never;
            continue;
        }
        const int gx = X[x], gy = Y[x];
        const std::int32_t ax = std::abs(gx), ay = std::abs(gy) << 15;
        const std::int32_t tg22 = ax * Tan22, tg67 = tg22 + (ax << 16);
        bool peak;
        if (ay < tg22)
            peak = m > at[x - 1] && m >= at[x + 1];
        else if (ay > tg67)
            peak = m > up[x] && m >= down[x];
        else if ((gx ^ gy) < 0)
            peak = m > up[x + 1] && m > down[x - 1];
        else
            peak = m > up[x - 1] && m > down[x + 1];
        if (!peak) {
            marks[x] = Never;
        } else if (m > high) {
            marks[x] = Edge;
            *top++ = marks + x;
        } else {
            marks[x] = Maybe;
        }
    }
}

thread_local Scratch work;

} // namespace

void colourEdges(const cv::Mat (&planes)[3], double low, double high, cv::Mat& edges) {
    const int w = planes[0].cols, h = planes[0].rows;
    edges.create(h, w, CV_8UC1);
    if (w == 0 || h == 0)
        return;
    // Thresholds as Canny takes them for the L2 size: squared, in whole numbers.
    if (low > high)
        std::swap(low, high);
    low = std::min(32767.0, low);
    high = std::min(32767.0, high);
    const auto squared = [](double t) { return std::int32_t(std::floor(t > 0 ? t * t : t)); };
    const std::int32_t lowSize = squared(low), highSize = squared(high);

    Scratch& s = work;
    const size_t stride = size_t(w) + 2;
    for (int k = 0; k < 2; ++k) {
        s.dx[k].resize(size_t(w));
        s.dy[k].resize(size_t(w));
    }
    for (auto& row : s.size)
        row.assign(stride, 0);
    s.marks.resize(stride * size_t(h + 2));
    std::fill_n(s.marks.begin(), stride, Never);
    std::fill_n(s.marks.end() - std::ptrdiff_t(stride), stride, Never);
    // Room on the stack for `more` pixels (a row's, or a pixel's eight neighbours).
    uchar** top = s.stack.data();
    const auto room = [&](size_t more) {
        const size_t used = size_t(top - s.stack.data());
        if (s.stack.size() - used < more) {
            s.stack.resize(std::max(2 * s.stack.size(), used + more));
            top = s.stack.data() + used;
        }
    };

    // The rows' sizes in a ring of three: above, at and below the row being thinned.
    gradientRow(planes, 0, s.dx[0].data(), s.dy[0].data(), s.size[1].data() + 1);
    for (int y = 0; y < h; ++y) {
        std::int32_t* up = s.size[y % 3].data();
        std::int32_t* at = s.size[(y + 1) % 3].data();
        std::int32_t* down = s.size[(y + 2) % 3].data();
        if (y + 1 < h)
            gradientRow(planes, y + 1, s.dx[(y + 1) & 1].data(), s.dy[(y + 1) & 1].data(),
                        down + 1);
        else
            std::fill(down, down + stride, 0);
        if (y == 0)
            std::fill(up, up + stride, 0);
        uchar* marks = s.marks.data() + stride * size_t(y + 1);
        marks[0] = marks[w + 1] = Never;
        room(size_t(w));
        ridgeRow(s.dx[y & 1].data(), s.dy[y & 1].data(), up + 1, at + 1, down + 1, w, lowSize,
                 highSize, marks + 1, top);
    }

    // Hysteresis: the edges grow into every ridge pixel above `low` they touch, 8-connected.
    const std::ptrdiff_t step = std::ptrdiff_t(stride);
    const std::ptrdiff_t around[8] = {-step - 1, -step, -step + 1, -1, 1, step - 1, step, step + 1};
    while (top != s.stack.data()) {
        room(8);
        uchar* const p = *--top;
        for (const std::ptrdiff_t d : around)
            if (p[d] == Maybe) {
                p[d] = Edge;
                *top++ = p + d;
            }
    }

    for (int y = 0; y < h; ++y) {
        const uchar* marks = s.marks.data() + stride * size_t(y + 1) + 1;
        uchar* out = edges.ptr<uchar>(y);
        for (int x = 0; x < w; ++x)
            out[x] = marks[x] == Edge ? 255 : 0;
    }
}

} // namespace library
