#pragma once
// Windows bitmap files as this program writes them: whole files that replace the old one only
// when complete, at the pixel depth asked for.
#include <QByteArray>
#include <QImage>
#include <QString>

namespace library {

class BmpFile {
public:
    // An 8-bit indexed copy whose colour table holds exactly 256 entries: with 16 colours or
    // fewer Qt would otherwise write 4 bits per pixel.
    static QImage toIndexed8(const QImage& image);

    // The image encoded as a BMP file, at the depth of its format (1, 8, 24 or 32 bits).
    static QByteArray encode(const QImage& image);

    // Writes the image as a BMP file at path through a temporary file in the same folder that is
    // flushed, synced and renamed over path only when complete; a symbolic link at path is
    // replaced, never written through. A failure leaves no file behind and throws core::Error
    // with a Russian text.
    static void save(const QImage& image, const QString& path);
};

} // namespace library
