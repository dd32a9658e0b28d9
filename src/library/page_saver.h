#pragma once
// "Сохранить раскраску": the coloured page as a picture file. A Windows bitmap at 8 bits per
// pixel, as ever; a PNG (every pixel as it is) or a JPEG beside it, by the file's extension.
#include <QImage>
#include <QSize>
#include <QString>
#include <optional>

namespace library {

class PageSaver {
public:
    enum class Format { Bmp, Png, Jpeg };
    // The format a file name asks for by its extension, in any case (".bmp", ".png", ".jpg",
    // ".jpeg"); none for any other.
    static std::optional<Format> formatOf(const QString& path);

    // The page reduced to 8 bits per pixel with a 256-entry colour table, stretched to
    // canvasSize first when that is valid and differs from the page's size.
    static QImage prepare(const QImage& page, QSize canvasSize = {});

    // Writes the page in the format its extension asks for (a BMP for any other) to path through
    // a temporary file renamed into place, so a failed save never leaves a damaged picture; the
    // page is stretched to canvasSize as for prepare(). Throws core::Error.
    static void save(const QImage& page, const QString& path, QSize canvasSize = {});
};

} // namespace library
