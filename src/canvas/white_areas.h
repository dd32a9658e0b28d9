#pragma once
// Whether a page is coloured in: no closed area of the paper's pure white larger than a
// fingertip is left on it. Meant to run after every change, so it reads the page once and keeps
// its memory for the next page of the same size.
//
// An area is a 4-connected run of pure white (0xFFFFFF) pixels. One that reaches the page's edge
// is the ground around the drawing, which a child need not colour. A closed one counts when it
// holds more pixels than a fingertip covers and somewhere is wide enough for a quarter of a
// fingertip square: the thin rims a brush leaves along the lines, or the gap between two lines,
// do not keep a page from being done. The textures never paint pure white, so a textured area
// reads as coloured even where its ground is white.
#include "canvas/bit_flood.h"

#include <QImage>
#include <cstdint>
#include <vector>

namespace canvas {

// A fingertip, about 9 mm: 48 pixels on the screen at 1920 x 1080. On the page it is that many
// screen pixels at the scale the page is shown at (screen pixels per page pixel: 1 while the
// page is fitted at the drawing area's own size). Every caller takes it from here.
inline constexpr int FingertipOnScreen = 48;
int fingertipOnPage(double screenPixelsPerPagePixel = 1.0);

class WhiteAreas {
public:
    // True when some closed white area of `page` (Format_RGB32 or ARGB32) is larger than a
    // fingertip of `fingertip` page pixels.
    bool anyLeft(const QImage& page, int fingertip);

    // A fingertip's pixels (the disc's) and the side of the square that must fit somewhere.
    static qint64 fingertipArea(int fingertip);
    static int wideSide(int fingertip);

private:
    // Marks in m_wide each pixel that ends (bottom right) a square of white of side `side`.
    void markWide(const QImage& page, int side);
    bool wideAt(int y, int x) const { return m_wide[index(y, x / 64)] >> (x % 64) & 1; }
    size_t index(int y, int word) const { return size_t(y) * size_t(m_words) + size_t(word); }

    int m_words = 0;
    std::vector<std::uint64_t> m_wide; // one bit a pixel, m_words words a row
    std::vector<int> m_up;             // per column: white pixels straight above, this one included
    BitFlood m_ground;                 // the white that reaches the edge
    BitFlood m_area;                   // one closed area at a time
};

} // namespace canvas
