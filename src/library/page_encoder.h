#pragma once
// Turns a drawing into a page as packs store it: outlines of pure black (fills stop only at
// 0,0,0), stored compactly as a BMP file.
#include <QByteArray>
#include <QImage>

namespace library {

class PageEncoder {
public:
    // Pixels whose red, green and blue are all at or below this become pure black.
    static constexpr int DefaultBlackThreshold = 80;

    // An RGB32 copy of picture laid on white (transparent parts become white), with near-black
    // pixels made pure black.
    static QImage prepare(const QImage& picture, int blackThreshold = DefaultBlackThreshold);

    // True when every pixel of an RGB32 image is pure black or pure white.
    static bool isBlackAndWhite(const QImage& rgb32);

    // The BMP file of a prepared page: 1 bit per pixel (black/white palette) when the page is
    // only black and white, otherwise 8 bits per pixel.
    static QByteArray encode(const QImage& prepared);
};

} // namespace library
