#include "canvas/effects.h"

#include "canvas/raster_buffer.h"
#include "core/random_source.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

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
    const int W = bitmap.width(), H = bitmap.height();
    const int cw = cellWidth, ch = cellHeight;
    uchar* bits = bitmap.bits();
    const qsizetype bpl = bitmap.bytesPerLine();
    auto row = [&](int y) { return reinterpret_cast<quint32*>(bits + y * bpl); };
    auto paintCell = [&](int i, int j) {
        const int x1 = cw * i, x2 = std::min(cw * (i + 1), W - 1);
        const int y1 = ch * j, y2 = std::min(ch * (j + 1), H - 1);
        quint64 r = 0, g = 0, b = 0;
        for (int y = y1; y <= y2; ++y) {
            const quint32* p = row(y);
            quint32 rr = 0, gg = 0, bb = 0; // a row of at most 65536 pixels fits
            for (int x = x1; x <= x2; ++x) {
                rr += (p[x] >> 16) & 0xFF;
                gg += (p[x] >> 8) & 0xFF;
                bb += p[x] & 0xFF;
            }
            r += rr;
            g += gg;
            b += bb;
        }
        const quint64 count = quint64(x2 - x1 + 1) * quint64(y2 - y1 + 1);
        const quint32 mean =
            Opaque | quint32(r / count) << 16 | quint32(g / count) << 8 | quint32(b / count);
        for (int y = y1; y <= y2; ++y)
            std::fill(row(y) + x1, row(y) + x2 + 1, mean);
    };
    // The result is defined column of cells by column of cells, top to bottom: a cell reads the
    // shared column and row that earlier cells painted. Only the order of cells that share
    // pixels matters: (i, j) shares with its eight neighbours, of which (i-1, j-1..j+1) and
    // (i, j-1) come before it. Within a band of columns, cell (i, j) runs at step
    // j + (i - first column), lower i first within a step; that keeps all eight on the same side
    // of it as in the column order. The band, about 256 pixels wide, stays in the cache while it
    // moves down the page; whole columns of cells did not (twice the time).
    const int columns = (W - 1) / cw + 1, rows = (H - 1) / ch + 1;
    const int band = std::max(1, 256 / cw);
    for (int first = 0; first < columns; first += band) {
        const int last = std::min(columns, first + band) - 1;
        for (int step = 0; step < rows + last - first; ++step)
            for (int i = first; i <= last; ++i) {
                const int j = step - (i - first);
                if (j >= 0 && j < rows)
                    paintCell(i, j);
            }
    }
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
