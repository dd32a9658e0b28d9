#include "canvas/rotate_bitmap.h"

#include "canvas/raster_buffer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#ifdef __SSE2__
#include <emmintrin.h>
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

// Rows of the source in the order in which they become columns, then each new row takes the
// same column from every listed row. Blocks of new rows keep the listed rows in cache.
void quarterTurn(QImage& bitmap, const QImage& src, bool clockwise) {
    const int W = src.width(), H = src.height();
    bitmap = allocateImage(QSize(H, W));
    std::vector<const quint32*> rows(H);
    for (int x = 0; x < H; ++x) {
        const int sy = clockwise ? H - 1 - x : x;
        rows[x] = reinterpret_cast<const quint32*>(src.constScanLine(sy));
    }
    std::vector<quint32*> out(W);
    for (int y = 0; y < W; ++y)
        out[y] = reinterpret_cast<quint32*>(bitmap.scanLine(y));
    constexpr int Block = 16;
    for (int y0 = 0; y0 < W; y0 += Block) {
        const int y1 = std::min(W, y0 + Block);
        for (int x = 0; x < H; ++x) {
            const quint32* from = rows[x];
            for (int y = y0; y < y1; ++y) {
                // 90: new (x, y) = old (y, H-1-x); 270: new (x, y) = old (W-1-y, x).
                out[y][x] = from[clockwise ? y : W - 1 - y];
            }
        }
    }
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
    const quint32 fill = quint32(background) | 0xFF000000u;
    std::vector<const quint32*> rows(H);
    for (int y = 0; y < H; ++y)
        rows[y] = reinterpret_cast<const quint32*>(src.constScanLine(y));

    // sx = round(u*bc - v*bs), sy = round(u*bs + v*bc): the v terms are per row, the u terms per
    // column, each product taken exactly as written so the rounding matches the definition.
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
    // Tiles of the new bitmap read a compact patch of the source whatever the angle, where whole
    // rows would walk the source diagonally and miss the cache at every pixel.
    constexpr int Tile = 64;
    for (int ty = 0; ty < newH; ty += Tile) {
        const int yEnd = std::min(newH, ty + Tile);
        for (int tx = 0; tx < newW; tx += Tile) {
            const int xEnd = std::min(newW, tx + Tile);
            for (int y = ty; y < yEnd; ++y) {
                auto* to = reinterpret_cast<quint32*>(bitmap.scanLine(y));
                const double rowSin = vsin[y], rowCos = vcos[y];
                for (int x = tx; x < xEnd; ++x) {
                    const int sx = roundEven(ucos[x] - rowSin);
                    const int sy = roundEven(usin[x] + rowCos);
                    to[x] = unsigned(sx) < unsigned(W) && unsigned(sy) < unsigned(H) ? rows[sy][sx]
                                                                                     : fill;
                }
            }
        }
    }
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
