#pragma once
// The four whole-page picture effects: waves, mosaic, invert and snow. Each works on the page in
// place, first turning it into Format_RGB32 if it is not; a null or empty page is left alone.
// None of them records a history step: the caller repaints.
#include <QImage>
#include <QRgb>
#include <QtGlobal>

namespace canvas {

// Scatters every pixel (x, y) of the page onto a fresh `background` page: with `vertical` to row
// y + round(amplitude * sin(x * frequency degrees)), otherwise to column
// x + round(amplitude * sin(y * frequency degrees)); rounding is half to even. Pixels pushed
// past an edge pile up on the edge row or column, and where several land on one pixel the last
// in row-by-row scan order wins. An amplitude of 0 gives the page back.
void WaveEffect(QImage& bitmap, int amplitude, int frequency, QRgb background, bool vertical);

// Cells of cellWidth x cellHeight, done column of cells by column of cells, top to bottom. A cell
// spans x1 = cellWidth*i .. min(cellWidth*(i+1), W-1) and the same for rows, inclusive, so it
// also takes in the first column and row of its neighbours; it is filled with the truncated mean
// of its pixels as they are at that moment. Visible blocks are therefore cellWidth x cellHeight,
// except the last in each direction. A 1 x 1 cell or a cell size of 0 changes nothing.
void MosaicEffect(QImage& bitmap, quint16 cellWidth, quint16 cellHeight);

// Every colour channel c becomes 255 - c.
void InvertEffect(QImage& bitmap);

// Reseeds core::RandomSource from the clock, then over a fresh `background` page exchanges each
// pixel (x, y), in row-by-row scan order, with its partner (Jitter(x, reachX), Jitter(y, reachY))
// of the original page, provided the partner lies inside the page without its last column and
// last row; other pixels are not written. A reach of 0 or less behaves like 1 (no movement).
void SnowEffect(QImage& bitmap, int reachX, int reachY, QRgb background);

// v plus or minus a uniform 0..n-1, the sign chosen by a fair coin: a value in v-(n-1)..v+(n-1),
// v itself twice as likely as any other. Coin and distance come from one draw of 0..2n-1 from
// core::RandomSource, mapped as SnowEffect maps its draws; n <= 0 behaves like 1.
qint64 Jitter(int v, int n);

} // namespace canvas
