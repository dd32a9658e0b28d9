#pragma once
// Turns a picture file into a page: decoded by its extension, laid on white, stretched by
// nearest pixel into fitRect() of a white page of the drawing area's size, every pixel mapped to
// the nearest of StandardPalette16. The black outlines then bound the fills.
#include <QImage>
#include <QSize>
#include <QString>

class QImageReader;

namespace canvas {

class PageLoader {
public:
    // Decoded images may take this many bytes at most (Qt's own default limit). A JPEG picture
    // past it is decoded at the least reduction that fits (7/8, 3/4, ... 1/8); others are
    // refused. Below it every picture is decoded at full size: the decoder's scaling smooths,
    // and grey pixels on a black outline would let a fill through.
    static constexpr qint64 MaxDecodedBytes = 128LL * 1024 * 1024;

    // Picture files larger than this are refused unread.
    static constexpr qint64 MaxFileBytes = 256LL * 1024 * 1024;

    // Whether a picture of this size decodes within MaxDecodedBytes.
    static bool fitsMemory(QSize size) {
        return qint64(size.width()) * size.height() * 4 <= MaxDecodedBytes;
    }

    // The picture's size as the reader reports it, made positive: Qt 6.4 reports a top-down BMP
    // (negative height in its header) with a negative height, though it reads it the right way
    // up.
    static QSize pictureSize(const QImageReader& reader);

    // A missing file or an empty path gives a blank white page. A file with another extension
    // than .bmp .png .jpg .jpeg, a damaged file, something that is not a regular file or a
    // picture too large to decode throws core::Error with a Russian text. The result is
    // Format_RGB32 of size `area`.
    static QImage load(const QString& path, QSize area);

    // The stretch and reduction alone: `source` (any format, already on white) covers a picture
    // of `fullSize` pixels, possibly decoded at a reduced scale.
    static QImage compose(const QImage& source, QSize fullSize, QSize area);
};

} // namespace canvas
