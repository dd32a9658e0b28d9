#pragma once
// Turns a drawing into a page as packs and own pictures store it: outlines of pure black (fills
// stop only at 0,0,0), stored compactly as a BMP file.
#include <QByteArray>
#include <QImage>

namespace library {

class PageEncoder {
public:
    // Which pixels are lines, to be made pure black. Two kinds of dark:
    //  - a grey (red, green and blue at most GreyTolerance apart) whose brightest channel is at
    //    most the threshold: pencil and grey-ink outlines (#707070) and the grey halo a JPEG or
    //    a smooth downscale puts on a black line;
    //  - any colour whose brightest channel is at most min(threshold, DarkColourLimit): so dark
    //    that it reads as black ink whatever its tint.
    // A saturated dark colour (navy, maroon, dark green) above DarkColourLimit stays a colour:
    // in a coloured picture it is an area to fill, not an outline. The default keeps the
    // palette's own gray (#808080) a colour, so grey areas of a drawing stay fillable.
    static constexpr int DefaultBlackThreshold = 120;
    static constexpr int GreyTolerance = 40;
    static constexpr int DarkColourLimit = 80;

    static bool isLinePixel(QRgb colour, int blackThreshold = DefaultBlackThreshold) {
        const int r = qRed(colour), g = qGreen(colour), b = qBlue(colour);
        const int high = qMax(r, qMax(g, b)), low = qMin(r, qMin(g, b));
        return high <= qMin(blackThreshold, int(DarkColourLimit)) ||
               (high <= blackThreshold && high - low <= GreyTolerance);
    }

    // An RGB32 copy of picture laid on white (transparent parts become white), with line
    // pixels made pure black.
    static QImage prepare(const QImage& picture, int blackThreshold = DefaultBlackThreshold);

    // The pixels of an RGB32 page that look like lines but would not stop a fill once the page
    // is loaded: dark by isLinePixel, yet their nearest palette colour is not black.
    static qint64 leakyLinePixels(const QImage& rgb32, int blackThreshold = DefaultBlackThreshold);

    // True when every pixel of an RGB32 image is pure black or pure white.
    static bool isBlackAndWhite(const QImage& rgb32);

    // The BMP file of a prepared page: 1 bit per pixel (black/white palette) when the page is
    // only black and white, otherwise 8 bits per pixel.
    static QByteArray encode(const QImage& prepared);
};

} // namespace library
