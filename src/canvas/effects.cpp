#include "canvas/effects.h"

#include "canvas/raster_buffer.h"
#include "core/random_source.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define RASKRASKA_MOSAIC_AVX2 1
#endif

namespace canvas {

namespace {

constexpr quint32 Opaque = 0xFF000000u;

// RGB32 for the scan-line work below; false for a page with no pixels.
bool preparePage(QImage& bitmap) {
    if (bitmap.isNull() || bitmap.width() <= 0 || bitmap.height() <= 0)
        return false;
    if (bitmap.format() != QImage::Format_RGB32)
        bitmap.convertTo(QImage::Format_RGB32);
    return !bitmap.isNull();
}

quint32* rowOf(QImage& image, int y) {
    return reinterpret_cast<quint32*>(image.scanLine(y));
}

// The original rows of a page that is being rewritten in place from top to bottom, where row y
// reads and writes only rows y - reach .. y + reach. Instead of a copy of the page, a ring of
// 2 * reach + 1 rows holds the originals: keepUpTo(y + reach) before row y saves each row before
// anything can write into it, and a slot is reused only when no later row can read it.
class RowRing {
public:
    RowRing(QImage& page, int reach)
        : m_width(page.width())
        , m_slots(int(std::min<qint64>(2 * qint64(reach) + 1, page.height())))
        , m_bytes(allocateRasterBytes(size_t(m_slots) * size_t(m_width) * sizeof(quint32)))
        , m_page(page.height())
        , m_original(page.height()) {
        for (int y = 0; y < page.height(); ++y)
            m_page[y] = reinterpret_cast<quint32*>(page.scanLine(y));
    }
    bool isNull() const { return !m_bytes; }
    quint32* page(int y) const { return m_page[y]; }
    const quint32* original(int y) const { return m_original[y]; }

    // Saves the original rows up to `last`, clearing each on the page to `fill` when asked.
    void keepUpTo(int last, const quint32* fill = nullptr) {
        for (last = std::min(last, int(m_page.size()) - 1); m_saved <= last; ++m_saved) {
            auto* slot = reinterpret_cast<quint32*>(m_bytes.get()) +
                         size_t(m_saved % m_slots) * size_t(m_width);
            std::memcpy(slot, m_page[m_saved], size_t(m_width) * sizeof(quint32));
            m_original[m_saved] = slot;
            if (fill)
                std::fill(m_page[m_saved], m_page[m_saved] + m_width, *fill);
        }
    }

private:
    int m_width;
    int m_slots;
    RasterBytes m_bytes;
    std::vector<quint32*> m_page;
    std::vector<const quint32*> m_original;
    int m_saved = 0;
};

// Where target t of a line of n pixels takes its pixel from when every pixel moves by d and is
// clamped to the line; -1 when nothing lands there. Sources that pile up on an end arrive in
// scan order, so the last of them, the one nearest the far end, stays.
int waveSource(int t, int d, int n) {
    if (t == n - 1 && d >= 0)
        return n - 1;
    if (t == 0 && d <= 0)
        return std::min(-d, n - 1);
    const int s = t - d;
    return s >= 0 && s < n ? s : -1;
}

// One row of horizontal waves: all of it moves by d.
void shiftLine(const quint32* src, quint32* dst, int n, int d, quint32 background) {
    std::fill(dst, dst + n, background);
    const int from = std::max(0, d), to = std::min(n, n + d);
    if (from < to)
        std::memcpy(dst + from, src + from - d, size_t(to - from) * sizeof(quint32));
    if (d >= 0)
        dst[n - 1] = src[n - 1];
    if (d <= 0)
        dst[0] = src[std::min(-d, n - 1)];
}

// Vertical waves gather instead of scatter: row t takes, in each column x, the original row
// t - shift[x]. Consecutive columns read neighbouring rows, so the rows in use stay cached.
void verticalWaves(QImage& bitmap, const std::vector<int>& shift, quint32 background) {
    const int W = bitmap.width(), H = bitmap.height();
    int reach = 0;
    for (int d : shift)
        reach = std::max(reach, std::abs(d)); // at most H: shifts are clamped
    RowRing rows(bitmap, reach);
    if (rows.isNull())
        return;
    for (int t = 0; t < H; ++t) {
        rows.keepUpTo(t + reach);
        quint32* row = rows.page(t);
        if (t == 0 || t == H - 1) {
            for (int x = 0; x < W; ++x) {
                const int s = waveSource(t, shift[x], H);
                row[x] = s < 0 ? background : rows.original(s)[x];
            }
            continue;
        }
        for (int x = 0; x < W; ++x) {
            const int s = t - shift[x];
            row[x] = unsigned(s) < unsigned(H) ? rows.original(s)[x] : background;
        }
    }
}

// Jitter from one draw u, uniform in 0..2n-1: u stands for the coin (u >= n) and the distance
// (u mod n), a pair uniform over both, just as a draw of the coin and then of the distance.
// Without branches: the coin is a fair guess that the processor would miss half the time.
inline qint64 jitterFrom(qint64 v, qint64 u, qint64 n) {
    const qint64 down = -qint64(u >= n); // all ones for the downward half
    const qint64 k = u - (n & down);
    return v + ((k ^ down) - down);
}

#ifdef RASKRASKA_MOSAIC_AVX2
// acc[k] = bytes[k] summed over `rows` rows `stride` apart (at most 257: 16 bits), for k < n
// rounded down to 128: 32 pixels at a time down the rows, in registers. Returns how far it got.
__attribute__((target("avx2"))) int sumRowsAvx2(const uchar* bytes, qsizetype stride, int rows,
                                                int n, quint16* acc) {
    int k = 0;
    for (; k + 128 <= n; k += 128) {
        __m256i s[8];
        for (__m256i& v : s)
            v = _mm256_setzero_si256();
        const uchar* p = bytes + k;
        for (int r = 0; r < rows; ++r, p += stride)
            for (int q = 0; q < 8; ++q)
                s[q] = _mm256_add_epi16(s[q], _mm256_cvtepu8_epi16(_mm_loadu_si128(
                                                  reinterpret_cast<const __m128i*>(p + 16 * q))));
        for (int q = 0; q < 8; ++q)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(acc + k + 16 * q), s[q]);
    }
    return k;
}
#endif

// Every cell's mean depends on the cells painted before it only through its shared first column
// and row, so the means follow from sums of the original page: one pass reads the page row by
// row, a recurrence over the cells gives the means, one pass writes the blocks (the page is read
// and written once; cell by cell, twice as long). For cell
// (i, j), with x1..x2 and y1..y2 its columns and rows:
// - its top row (j > 0) holds the mean of (i, j - 1);
// - its left column below that (i > 0) holds the mean of (i - 1, j), but for its last pixel,
//   which holds the mean of (i - 1, j + 1) when that cell exists (it starts on that row);
// - every other pixel is as it was.
// The last cell to cover a pixel is the one of its visible block, so block (i, j) shows the mean
// of cell (i, j).
class Mosaic {
public:
    Mosaic(QImage& page, int cellWidth, int cellHeight)
        : m_bits(page.bits())
        , m_bpl(page.bytesPerLine())
        , m_width(page.width())
        , m_height(page.height())
        , m_cw(cellWidth)
        , m_ch(cellHeight)
        , m_columns((m_width - 1) / m_cw + 1)
        , m_rows((m_height - 1) / m_ch + 1)
        , m_base(size_t(m_columns) * size_t(m_rows))
        , m_mean(size_t(m_columns) * size_t(m_rows)) {}

    void run() {
        sum();
        mean();
        paint();
    }

private:
    // A channel's sum over a cell: 65536 x 65536 pixels of 255 need more than 32 bits.
    using Sum = quint64;
    // Blue, green and red of a cell, the order of a pixel's bytes.
    struct Sums {
        Sum c[3];
    };

    int x1(int i) const { return m_cw * i; }
    int x2(int i) const { return std::min(m_cw * (i + 1), m_width - 1); }
    int y1(int j) const { return m_ch * j; }
    int y2(int j) const { return std::min(m_ch * (j + 1), m_height - 1); }
    const uchar* row(int y) const { return m_bits + y * m_bpl; }
    // The sums row of cells by row, as the page is read; the means column by column, as the
    // recurrence goes.
    size_t sumAt(int i, int j) const { return size_t(j) * size_t(m_columns) + size_t(i); }
    size_t cell(int i, int j) const { return size_t(i) * size_t(m_rows) + size_t(j); }

    // acc[4 x + c] = channel c of pixel x summed over rows y0..y1 (at most 257: 16 bits; none
    // gives zeros).
    void addRows(int y0, int y1, quint16* acc) const {
        const int n = 4 * m_width;
        int k = 0;
#ifdef RASKRASKA_MOSAIC_AVX2
        static const bool avx2 = __builtin_cpu_supports("avx2");
        if (avx2 && y0 <= y1)
            k = sumRowsAvx2(row(y0), m_bpl, y1 - y0 + 1, n, acc);
#endif
        std::fill(acc + k, acc + n, 0);
        // Without AVX2 (and for the last pixels), row by row as the page lies.
        for (int y = y0; y <= y1; ++y) {
            const uchar* p = row(y);
            int x = k;
#ifdef __SSE2__
            const __m128i zero = _mm_setzero_si128();
            for (; x + 16 <= n; x += 16) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + x));
                auto* a = reinterpret_cast<__m128i*>(acc + x);
                _mm_storeu_si128(a, _mm_add_epi16(_mm_loadu_si128(a), _mm_unpacklo_epi8(v, zero)));
                _mm_storeu_si128(a + 1,
                                 _mm_add_epi16(_mm_loadu_si128(a + 1), _mm_unpackhi_epi8(v, zero)));
            }
#endif
            for (; x < n; ++x)
                acc[x] = quint16(acc[x] + p[x]);
        }
    }

    // The channel sums of acc's pixels x..last (at most 65536 sums of at most 65535).
    static void addCells(const quint16* acc, int x, int last, quint32 sum[4]) {
#ifdef __SSE2__
        const __m128i zero = _mm_setzero_si128();
        __m128i s = zero;
        for (; x + 1 <= last; x += 2) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(acc + 4 * x));
            s = _mm_add_epi32(
                s, _mm_add_epi32(_mm_unpacklo_epi16(v, zero), _mm_unpackhi_epi16(v, zero)));
        }
        if (x == last)
            s = _mm_add_epi32(
                s, _mm_unpacklo_epi16(
                       _mm_loadl_epi64(reinterpret_cast<const __m128i*>(acc + 4 * x)), zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(sum), s);
#else
        std::fill_n(sum, 4, 0);
        for (; x <= last; ++x)
            for (int c = 0; c < 4; ++c)
                sum[c] += acc[4 * x + c];
#endif
    }

    // Each cell's sum without the pixels that earlier cells paint: without its top row (j > 0)
    // and its left column (i > 0). Those are the bottom row and right column of the cells
    // before it, so each pixel of the page is read once, row by row.
    void sum() {
        std::vector<quint16> acc(4 * static_cast<size_t>(m_width));
        for (int j = 0; j < m_rows; ++j) {
            for (int y0 = y1(j) + (j > 0); y0 <= y2(j); y0 += 257) {
                addRows(y0, std::min(y2(j), y0 + 256), acc.data());
                for (int i = 0; i < m_columns; ++i) {
                    quint32 s[4];
                    addCells(acc.data(), x1(i) + (i > 0), x2(i), s);
                    for (int c = 0; c < 3; ++c)
                        m_base[sumAt(i, j)].c[c] += s[c];
                }
            }
        }
    }

    // floor(n / d) for n up to 255 d, as a multiplication and a shift: with d < 2^b and
    // k = 2b + 8, m = ceil(2^k / d) = (2^k + e) / d with e < d, and n m / 2^k exceeds n / d by
    // n e / (d 2^k) < 2^-b <= 1 / d, too little to reach the next integer.
    struct Divider {
        quint64 m = 1;
        int k = 0;
        explicit Divider(quint64 d = 1) {
            int b = 0;
            while (b < 64 && (d >> b) != 0)
                ++b;
            k = 2 * b + 8;
            const unsigned __int128 power = static_cast<unsigned __int128>(1) << k;
            m = quint64((power + d - 1) / d);
        }
        quint64 operator()(quint64 n) const {
            return quint64((static_cast<unsigned __int128>(n) * m) >> k);
        }
    };

    // The means, cell by cell in column order. Down a column each cell waits on the one
    // above, so what lies on that chain is kept short: a division took twice as long.
    void mean() {
        // Per row of cells: its rows, and how many pixels of its left column below the top row
        // hold the mean of the cell to the left (the last one, of the cell below that, when
        // there is one).
        std::vector<Sum> rows(static_cast<size_t>(m_rows)), leftRows(static_cast<size_t>(m_rows));
        for (int j = 0; j < m_rows; ++j) {
            rows[size_t(j)] = Sum(y2(j) - y1(j) + 1);
            leftRows[size_t(j)] = rows[size_t(j)] - (j > 0) - (j + 1 < m_rows);
        }
        std::vector<Divider> divide(static_cast<size_t>(m_rows));
        auto channel = [](quint32 colour, int c) { return Sum(colour >> (8 * c) & 0xFF); };
        for (int i = 0; i < m_columns; ++i) {
            const Sum width = Sum(x2(i) - x1(i) + 1);
            if (i == 0 || i == m_columns - 1)
                for (int j = 0; j < m_rows; ++j)
                    divide[size_t(j)] = Divider(width * rows[size_t(j)]);
            const Sums* base = &m_base[sumAt(i, 0)];
            quint32* mean = &m_mean[cell(i, 0)];
            const quint32* left = i > 0 ? &m_mean[cell(i - 1, 0)] : nullptr;
            quint32 above = 0;
            for (int j = 0; j < m_rows; ++j) {
                const quint32 l = left ? left[j] : 0;
                const quint32 lb = left && j + 1 < m_rows ? left[j + 1] : 0;
                quint32 m = Opaque;
                for (int c = 0; c < 3; ++c) {
                    const Sum sum = base[size_t(j) * size_t(m_columns)].c[c] +
                                    width * channel(above, c) +
                                    leftRows[size_t(j)] * channel(l, c) + channel(lb, c);
                    m |= quint32(divide[size_t(j)](sum)) << (8 * c);
                }
                mean[j] = above = m;
            }
        }
    }

    // Each block cw x ch (the last ones cut by the page's edge) in its cell's mean: a row of
    // blocks is laid out once and copied to each of its rows.
    void paint() {
        std::vector<quint32> line(static_cast<size_t>(m_width));
        for (int j = 0; j < m_rows; ++j) {
            for (int i = 0; i < m_columns; ++i)
                std::fill(line.begin() + x1(i), line.begin() + std::min(x1(i) + m_cw, m_width),
                          m_mean[cell(i, j)]);
            for (int y = y1(j); y < std::min(y1(j) + m_ch, m_height); ++y)
                std::memcpy(m_bits + y * m_bpl, line.data(), line.size() * sizeof(quint32));
        }
    }

    uchar* m_bits;
    qsizetype m_bpl;
    int m_width, m_height, m_cw, m_ch, m_columns, m_rows;
    std::vector<Sums> m_base;    // per cell (sumAt)
    std::vector<quint32> m_mean; // per cell (cell)
};

} // namespace

void WaveEffect(QImage& bitmap, int amplitude, int frequency, QRgb background, bool vertical) {
    if (!preparePage(bitmap))
        return;
    const int along = vertical ? bitmap.width() : bitmap.height();  // the sine runs along this
    const int across = vertical ? bitmap.height() : bitmap.width(); // and moves pixels across
    std::vector<int> shift(along);
    bool moves = false;
    for (int i = 0; i < along; ++i) {
        const double angle = double(i) * (std::numbers::pi / 180.0) * double(frequency);
        // nearbyint rounds halves to even; a shift of a whole page already sends everything to
        // the edge, so clamping before the conversion keeps huge amplitudes in range.
        const double d = std::nearbyint(double(amplitude) * std::sin(angle));
        shift[i] = int(std::clamp(d, -double(across), double(across)));
        moves = moves || shift[i] != 0;
    }
    if (!moves)
        return;
    const quint32 bg = Opaque | background;
    if (vertical) {
        verticalWaves(bitmap, shift, bg);
        return;
    }
    const int W = bitmap.width();
    std::vector<quint32> line(W);
    for (int y = 0; y < bitmap.height(); ++y) {
        if (shift[y] == 0)
            continue;
        quint32* row = rowOf(bitmap, y);
        std::copy(row, row + W, line.begin());
        shiftLine(line.data(), row, W, shift[y], bg);
    }
}

void MosaicEffect(QImage& bitmap, quint16 cellWidth, quint16 cellHeight) {
    if (cellWidth == 0 || cellHeight == 0 || !preparePage(bitmap))
        return;
    if (cellWidth == 1 && cellHeight == 1)
        return;
    Mosaic(bitmap, cellWidth, cellHeight).run();
}

void InvertEffect(QImage& bitmap) {
    if (!preparePage(bitmap))
        return;
    const int W = bitmap.width();
    for (int y = 0; y < bitmap.height(); ++y) {
        quint32* row = rowOf(bitmap, y);
        for (int x = 0; x < W; ++x)
            row[x] ^= 0x00FFFFFFu;
    }
}

void SnowEffect(QImage& bitmap, int reachX, int reachY, QRgb background) {
    auto& random = core::RandomSource::instance();
    random.reseedFromClock();
    if (!preparePage(bitmap))
        return;
    const int W = bitmap.width(), H = bitmap.height();
    const quint32 bg = Opaque | background;
    const qint64 nx = std::max(reachX, 1), ny = std::max(reachY, 1);
    // Exchanges reach at most `lead` rows up or down: the original rows wait in a ring, and each
    // page row is cleared to the background when its original is saved.
    const int lead = int(std::min<qint64>(ny - 1, H - 1));
    RowRing rows(bitmap, lead);
    if (rows.isNull())
        return;
    auto exchange = [&](int x, int y, qint64 x2, qint64 y2) {
        // The partner never lies in the last column or row; (x, y) itself may.
        if (quint64(x2) >= quint64(W - 1) || quint64(y2) >= quint64(H - 1))
            return;
        rows.page(y)[x] = rows.original(y2)[x2];
        rows.page(y2)[x2] = rows.original(y)[x];
    };
    // The draws of a whole row come in bulk; one call per draw would cost more than the
    // exchanges themselves. With the button's small reaches one draw u of 0..4*nx*ny-1 holds
    // both jitters (u mod 2nx and u div 2nx, independent and uniform), looked up in a table.
    std::vector<quint32> draws(W);
    if (nx * ny <= 256) {
        const int across = int(2 * nx);
        std::vector<std::pair<int, int>> offsets(4 * nx * ny);
        for (int u = 0; u < int(offsets.size()); ++u)
            offsets[u] = {int(jitterFrom(0, u % across, nx)), int(jitterFrom(0, u / across, ny))};
        for (int y = 0; y < H; ++y) {
            rows.keepUpTo(y + lead, &bg);
            random.fillBelow(draws, quint32(offsets.size()));
            for (int x = 0; x < W; ++x) {
                const auto [dx, dy] = offsets[draws[x]];
                exchange(x, y, x + dx, y + dy);
            }
        }
        return;
    }
    std::vector<quint32> drawsY(W);
    for (int y = 0; y < H; ++y) {
        rows.keepUpTo(y + lead, &bg);
        random.fillBelow(draws, quint32(2 * nx));
        random.fillBelow(drawsY, quint32(2 * ny));
        for (int x = 0; x < W; ++x)
            exchange(x, y, jitterFrom(x, draws[x], nx), jitterFrom(y, drawsY[x], ny));
    }
}

qint64 Jitter(int v, int n) {
    const qint64 reach = std::max(n, 1);
    quint32 u = 0;
    core::RandomSource::instance().fillBelow({&u, 1}, quint32(2 * reach));
    return jitterFrom(v, u, reach);
}

} // namespace canvas
