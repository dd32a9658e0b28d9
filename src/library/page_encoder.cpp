/*
 * Blackens the outlines of a picture so that they stop a fill, and packs the result into BMP
 * bytes. encode() expects what prepare() returns, and leakyLinePixels() measures how far a
 * finished page falls short of it. No state is shared between calls, but the pixel loops read rows
 * as QRgb and so need 32-bit images.
 */
#include "library/page_encoder.h"

#include "canvas/palette16.h"
#include "library/bmp_file.h"

#include <QPainter>

namespace library {

QImage PageEncoder::prepare(const QImage& picture, int blackThreshold) {
    QImage page(picture.size(), QImage::Format_RGB32);
    // A new QImage has undefined pixels, and transparent parts let this white show.
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        painter.drawImage(0, 0, picture);
    }
    // At the default threshold (112,112,112) turns black as a grey and (0,0,70) as a very dark
    // colour, while (0,0,100) stays: it is above 80 and its channels differ by more than 40.
    for (int y = 0; y < page.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(page.scanLine(y));
        for (int x = 0; x < page.width(); ++x)
            if (isLinePixel(line[x], blackThreshold))
                line[x] = qRgb(0, 0, 0);
    }
    return page;
}

qint64 PageEncoder::leakyLinePixels(const QImage& rgb32, int blackThreshold) {
    const QRgb black = qRgb(0, 0, 0);
    canvas::PaletteMapper palette;
    qint64 leaky = 0;
    for (int y = 0; y < rgb32.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb32.constScanLine(y));
        for (int x = 0; x < rgb32.width(); ++x) {
            // RGB32 gives the top byte no meaning, so it is set to match what qRgb() produces
            // before comparing.
            const QRgb c = line[x] | 0xFF000000u;
            leaky += c != black && isLinePixel(c, blackThreshold) && palette.map(c) != black;
        }
    }
    return leaky;
}

bool PageEncoder::isBlackAndWhite(const QImage& rgb32) {
    const QRgb black = qRgb(0, 0, 0);
    const QRgb white = qRgb(255, 255, 255);
    for (int y = 0; y < rgb32.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb32.constScanLine(y));
        for (int x = 0; x < rgb32.width(); ++x) {
            const QRgb c = line[x] | 0xFF000000;
            if (c != black && c != white)
                return false;
        }
    }
    return true;
}

QByteArray PageEncoder::encode(const QImage& prepared) {
    // A single pixel of another colour is enough to send the page to 8 bits.
    if (isBlackAndWhite(prepared)) {
        // Nearest colour against our own two-entry table: black is index 0, white index 1.
        const QImage mono = prepared.convertToFormat(
            QImage::Format_Mono, QList<QRgb>{qRgb(0, 0, 0), qRgb(255, 255, 255)});
        return BmpFile::encode(mono);
    }
    return BmpFile::encode(BmpFile::toIndexed8(prepared));
}

} // namespace library
