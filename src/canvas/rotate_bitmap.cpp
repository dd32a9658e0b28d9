#include "canvas/rotate_bitmap.h"

#include "canvas/raster_buffer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif
#include <vector>

namespace canvas {

namespace {

// Round half to even under the default rounding mode, as cvtsd2si does; values beyond the int
// range come out as INT_MIN, which every bounds check below rejects.
inline int roundEven(double v) {
#ifdef __SSE2__
    return _mm_cvtsd_si32(_mm_set_sd(v));
#else
    const double r = std::nearbyint(v);
    return r >= double(INT_MIN) && r <= double(INT_MAX) ? int(r) : INT_MIN;
#endif
}

// The pixels of a quarter turn, W x H the source's size. Both turns walk the source in the same
// order: the pixel of the 90 turn's (x, y), old (y, H-1-x), is the 270 turn's (H-1-x, W-1-y).
struct QuarterTurn {
    const quint32* from;
    qsizetype in; // quint32 a source row
    quint32* to;
    qsizetype out; // quint32 a new row
    int W, H;
};

// 256 new columns from as many source rows, 128 new rows from 512 bytes of each: a tile's
// 256 KB stay in the processor's second cache (the rows' lengths were measured at 4K and 8K:
// shorter stretches of a source row leave its lines to be fetched one by one).
constexpr int TileX = 256, TileY = 128;

// The new bitmap in tiles, each read from a band of source rows and written to a band of new
// rows, so both stay in the cache (a whole new row at 8K reads 4,320 source rows, more pages
// than the address cache holds), four by four pixels turned in registers. `Stream`: the new
// rows keep four pixels on a 16-byte boundary, and the stores go straight to memory (the new
// bitmap is written once and not read here) instead of fetching the lines first. Compiled once
// for each turn and kind of store, so the inner loop tests neither.
template <bool Clockwise, bool Stream> void turnTiles(const QuarterTurn& t) {
    const quint32* const from = t.from;
    quint32* const to = t.to;
    const qsizetype in = t.in, out = t.out;
    const int W = t.W, H = t.H;
    // Where the 90 turn's (x, y) goes.
    const auto target = [&](int x, int y) {
        return Clockwise ? to + y * out + x : to + (W - 1 - y) * out + (H - 1 - x);
    };
    const auto one = [&](int x, int y) { *target(x, y) = from[(H - 1 - x) * in + y]; };
#ifdef __SSE2__
    // While a tile is turned, the next one's source lines are asked for, one a block of four by
    // four (a tile has as many blocks as lines): its 256 short stretches of rows are too many
    // for the processor's own prefetching to foresee, and at 8K they come from memory, not the
    // last cache, so each was waited for in turn.
    constexpr int LinesPerRow = TileY * 4 / 64;
#endif
    for (int ty = 0; ty < W; ty += TileY) {
        const int yEnd = std::min(W, ty + TileY);
        for (int tx = 0; tx < H; tx += TileX) {
            const int xEnd = std::min(H, tx + TileX);
            int x0 = tx;
#ifdef __SSE2__
            const bool last = tx + TileX >= H; // the next tile starts the next band
            const int nextX = last ? 0 : tx + TileX, nextY = last ? ty + TileY : ty;
            int block = 0;
            // Sixteen source rows at a time down the tile's new rows: each new row gets 64
            // bytes at once, a whole line where the rows keep lines whole, which a streamed
            // store then sends out whole (a stretch of four pixels a row, before, left the lines
            // of 64 rows open at once).
            for (; x0 + 16 <= xEnd; x0 += 16) {
                int y = ty;
                for (; y + 4 <= yEnd; y += 4)
                    for (int x = x0; x < x0 + 16; x += 4) {
                        {
                            const int px = nextX + block / LinesPerRow;
                            const int py = nextY + block % LinesPerRow * 16;
                            ++block;
                            if (px < H && py < W)
                                _mm_prefetch(
                                    reinterpret_cast<const char*>(from + (H - 1 - px) * in + py),
                                    _MM_HINT_T0);
                        }
                        // Four source rows' four pixels, which are the new rows' columns.
                        __m128i r[4];
                        for (int i = 0; i < 4; ++i)
                            r[i] = _mm_loadu_si128(
                                reinterpret_cast<const __m128i*>(from + (H - 1 - x - i) * in + y));
                        const __m128i a = _mm_unpacklo_epi32(r[0], r[1]),
                                      b = _mm_unpacklo_epi32(r[2], r[3]);
                        const __m128i c = _mm_unpackhi_epi32(r[0], r[1]),
                                      d = _mm_unpackhi_epi32(r[2], r[3]);
                        const __m128i column[4] = {
                            _mm_unpacklo_epi64(a, b), _mm_unpackhi_epi64(a, b),
                            _mm_unpacklo_epi64(c, d), _mm_unpackhi_epi64(c, d)};
                        // Column k of the source block is the 90 turn's row y + k, pixels x to
                        // x + 3; the 270 turn's row W-1-y-k, the same pixels backwards.
                        for (int k = 0; k < 4; ++k) {
                            const __m128i row =
                                Clockwise ? column[k] : _mm_shuffle_epi32(column[k], 0x1B);
                            auto* at = reinterpret_cast<__m128i*>(
                                Clockwise ? to + (y + k) * out + x
                                          : to + (W - 1 - y - k) * out + (H - 4 - x));
                            if constexpr (Stream)
                                _mm_stream_si128(at, row);
                            else
                                _mm_storeu_si128(at, row);
                        }
                    }
                for (; y < yEnd; ++y)
                    for (int x = x0; x < x0 + 16; ++x)
                        one(x, y);
            }
#endif
            for (int y = ty; y < yEnd; ++y)
                for (int x = x0; x < xEnd; ++x)
                    one(x, y);
        }
    }
#ifdef __SSE2__
    if constexpr (Stream)
        _mm_sfence(); // streamed lines are visible before the bitmap is handed on
#endif
}

void quarterTurn(QImage& bitmap, const QImage& src, bool clockwise) {
    const int W = src.width(), H = src.height();
    bitmap = allocateImage(QSize(H, W));
    if (bitmap.isNull())
        return;
    const QuarterTurn t{reinterpret_cast<const quint32*>(src.constBits()),
                        src.bytesPerLine() / 4,
                        reinterpret_cast<quint32*>(bitmap.bits()),
                        bitmap.bytesPerLine() / 4,
                        W,
                        H};
#ifdef __SSE2__
    // New rows of a whole number of blocks (H a multiple of four, which the 270 turn's blocks,
    // starting at H-4-x, need as well) on a 16-byte boundary.
    const bool stream = t.out % 4 == 0 && (reinterpret_cast<quintptr>(t.to) & 15) == 0;
#else
    const bool stream = false;
#endif
    if (clockwise)
        stream ? turnTiles<true, true>(t) : turnTiles<true, false>(t);
    else
        stream ? turnTiles<false, true>(t) : turnTiles<false, false>(t);
}

// New row y is old row H-1-y read backwards; done in place, pairing rows from both ends.
void halfTurn(QImage& bitmap) {
    const int W = bitmap.width(), H = bitmap.height();
    for (int y = 0; y < H / 2; ++y) {
        auto* top = reinterpret_cast<quint32*>(bitmap.scanLine(y));
        auto* bottom = reinterpret_cast<quint32*>(bitmap.scanLine(H - 1 - y));
        std::reverse(top, top + W);
        std::reverse(bottom, bottom + W);
        std::swap_ranges(top, top + W, bottom);
    }
    if (H % 2) {
        auto* middle = reinterpret_cast<quint32*>(bitmap.scanLine(H / 2));
        std::reverse(middle, middle + W);
    }
}

// The inverse mapping of the general turn, split into per-column and per-row products:
// sx = round(u*bc - v*bs), sy = round(u*bs + v*bc), each product taken exactly as written so the
// rounding matches the definition.
struct TurnMap {
    const quint32* base; // source pixels, `stride` quint32 a row
    qsizetype stride;
    int W, H;
    quint32 fill;
    const double* ucos;
    const double* usin;
};

inline quint32 turnedPixel(const TurnMap& m, int x, double rowSin, double rowCos) {
    const int sx = roundEven(m.ucos[x] - rowSin);
    const int sy = roundEven(m.usin[x] + rowCos);
    return unsigned(sx) < unsigned(m.W) && unsigned(sy) < unsigned(m.H) ? m.base[sy * m.stride + sx]
                                                                        : m.fill;
}

// One tile's stretch [x0, x1) of a new row: background throughout when the tile lies wholly
// outside the page. `stream` says the stretch covers whole cache lines, which may then bypass
// the cache.
using TurnSpan = void (*)(const TurnMap& m, quint32* to, int x0, int x1, double rowSin,
                          double rowCos, bool outside, bool stream);

void turnSpan(const TurnMap& m, quint32* to, int x0, int x1, double rowSin, double rowCos,
              bool outside, bool) {
    if (outside) {
        std::fill(to + x0, to + x1, m.fill);
        return;
    }
    for (int x = x0; x < x1; ++x)
        to[x] = turnedPixel(m, x, rowSin, rowCos);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define RASKRASKA_TURN_AVX2 1
// Eight pixels at a time: the same subtractions and the same conversion (vcvtpd2dq rounds half
// to even under the default mode and gives INT_MIN out of range, as cvtsd2si does), then one
// masked gather; pixels mapped outside the page keep the background. The new bitmap is written
// once and not read again here, so whole lines go straight to memory instead of being fetched
// into the cache first.
__attribute__((target("avx2"))) inline void put(quint32* at, __m256i v, bool stream) {
    if (stream)
        _mm256_stream_si256(reinterpret_cast<__m256i*>(at), v);
    else
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), v);
}

__attribute__((target("avx2"))) void turnSpanAvx2(const TurnMap& m, quint32* to, int x0, int x1,
                                                  double rowSin, double rowCos, bool outside,
                                                  bool stream) {
    const __m256i fill = _mm256_set1_epi32(int(m.fill));
    int x = x0;
    if (outside) {
        for (; x + 8 <= x1; x += 8)
            put(to + x, fill, stream);
        std::fill(to + x, to + x1, m.fill);
        return;
    }
    const __m256d vs = _mm256_set1_pd(rowSin), vc = _mm256_set1_pd(rowCos);
    const __m256i below = _mm256_set1_epi32(-1), w = _mm256_set1_epi32(m.W),
                  h = _mm256_set1_epi32(m.H), stride = _mm256_set1_epi32(int(m.stride));
    const int* base = reinterpret_cast<const int*>(m.base);
    for (; x + 8 <= x1; x += 8) {
        const __m128i sx0 = _mm256_cvtpd_epi32(_mm256_sub_pd(_mm256_loadu_pd(m.ucos + x), vs));
        const __m128i sx1 = _mm256_cvtpd_epi32(_mm256_sub_pd(_mm256_loadu_pd(m.ucos + x + 4), vs));
        const __m128i sy0 = _mm256_cvtpd_epi32(_mm256_add_pd(_mm256_loadu_pd(m.usin + x), vc));
        const __m128i sy1 = _mm256_cvtpd_epi32(_mm256_add_pd(_mm256_loadu_pd(m.usin + x + 4), vc));
        const __m256i sx = _mm256_set_m128i(sx1, sx0), sy = _mm256_set_m128i(sy1, sy0);
        const __m256i inside = _mm256_and_si256(
            _mm256_and_si256(_mm256_cmpgt_epi32(sx, below), _mm256_cmpgt_epi32(w, sx)),
            _mm256_and_si256(_mm256_cmpgt_epi32(sy, below), _mm256_cmpgt_epi32(h, sy)));
        const __m256i index = _mm256_add_epi32(_mm256_mullo_epi32(sy, stride), sx);
        put(to + x, _mm256_mask_i32gather_epi32(fill, base, index, inside, 4), stream);
    }
    for (; x < x1; ++x)
        to[x] = turnedPixel(m, x, rowSin, rowCos);
}
#endif

void generalTurn(QImage& bitmap, const QImage& src, QRgb background, double angle) {
    const int W = src.width(), H = src.height();
    const double a = angle * std::numbers::pi / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    const int cornersX[4] = {0, W, W, 0};
    const int cornersY[4] = {0, 0, H, H};
    int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
    for (int i = 0; i < 4; ++i) {
        const double x = cornersX[i], y = cornersY[i];
        const int tx = roundEven(x * c - y * s);
        const int ty = roundEven(x * s + y * c);
        minX = std::min(minX, tx);
        maxX = std::max(maxX, tx);
        minY = std::min(minY, ty);
        maxY = std::max(maxY, ty);
    }

    const double back = -angle * std::numbers::pi / 180.0;
    const double bc = std::cos(back), bs = std::sin(back);
    const int newW = maxX - minX, newH = maxY - minY;
    bitmap = allocateImage(QSize(newW, newH));
    if (bitmap.isNull())
        return;

    std::vector<double> ucos(newW), usin(newW);
    for (int x = 0; x < newW; ++x) {
        const double u = x + minX;
        ucos[x] = u * bc;
        usin[x] = u * bs;
    }
    std::vector<double> vsin(newH), vcos(newH);
    for (int y = 0; y < newH; ++y) {
        const double v = y + minY;
        vsin[y] = v * bs;
        vcos[y] = v * bc;
    }
    const TurnMap map{reinterpret_cast<const quint32*>(src.constBits()),
                      src.bytesPerLine() / 4,
                      W,
                      H,
                      quint32(background) | 0xFF000000u,
                      ucos.data(),
                      usin.data()};
    TurnSpan span = &turnSpan;
#ifdef RASKRASKA_TURN_AVX2
    // The gather takes 32-bit indices.
    if (__builtin_cpu_supports("avx2") && qint64(H) * map.stride < INT_MAX)
        span = &turnSpanAvx2;
#endif

    // Tiles of the new bitmap read a compact patch of the source whatever the angle, where whole
    // rows would walk the source diagonally and miss the cache at every pixel. In each row the
    // tiles' edges are moved onto cache-line boundaries (by fewer than 16 pixels), so a tile's
    // stretch of a row is whole lines. A tile whose corners all map more than a pixel beyond one
    // edge of the page lies wholly outside it (the mapping is affine) and is background.
    constexpr int Tile = 64, Line = 16;
    std::vector<quint32*> out(newH);
    std::vector<int> lead(newH);
    for (int y = 0; y < newH; ++y) {
        out[y] = reinterpret_cast<quint32*>(bitmap.scanLine(y));
        lead[y] = int((64 - (reinterpret_cast<quintptr>(out[y]) & 63)) & 63) / 4;
    }
    for (int ty = 0; ty < newH; ty += Tile) {
        const int yEnd = std::min(newH, ty + Tile);
        for (int tx = -Tile; tx < newW; tx += Tile) {
            const int left = std::max(0, tx), right = std::min(newW - 1, tx + Tile + Line);
            double loX = 1e300, hiX = -1e300, loY = 1e300, hiY = -1e300;
            for (const int x : {left, right})
                for (const int y : {ty, yEnd - 1}) {
                    loX = std::min(loX, ucos[x] - vsin[y]);
                    hiX = std::max(hiX, ucos[x] - vsin[y]);
                    loY = std::min(loY, usin[x] + vcos[y]);
                    hiY = std::max(hiY, usin[x] + vcos[y]);
                }
            const bool outside = hiX < -1 || loX > W || hiY < -1 || loY > H;
            for (int y = ty; y < yEnd; ++y) {
                const int x0 = std::max(0, tx + lead[y]), x1 = std::min(newW, tx + lead[y] + Tile);
                if (x0 < x1)
                    span(map, out[y], x0, x1, vsin[y], vcos[y], outside,
                         x1 - x0 == Tile && x0 == tx + lead[y]);
            }
        }
    }
#ifdef RASKRASKA_TURN_AVX2
    _mm_sfence(); // streamed lines are visible before the bitmap is handed on
#endif
}

} // namespace

void RotateBitmap(QImage& bitmap, QRgb background, double angle) {
    if (bitmap.format() != QImage::Format_RGB32)
        bitmap.convertTo(QImage::Format_RGB32);
    if (bitmap.isNull() || !std::isfinite(angle))
        return;

    if (angle == std::trunc(angle) && std::abs(angle) < 1e9) {
        switch (int(angle)) {
        case -360:
        case 0:
        case 360:
        case 720:
            return;
        case 90:
            quarterTurn(bitmap, QImage(std::move(bitmap)), true);
            return;
        case 270:
            quarterTurn(bitmap, QImage(std::move(bitmap)), false);
            return;
        case 180:
            halfTurn(bitmap);
            return;
        default:
            break;
        }
    }
    generalTurn(bitmap, QImage(std::move(bitmap)), background, angle);
}

} // namespace canvas
