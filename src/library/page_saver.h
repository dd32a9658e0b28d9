#pragma once
// "Сохранить раскраску": the coloured page as an 8-bit Windows bitmap.
#include <QImage>
#include <QSize>
#include <QString>

namespace library {

class PageSaver {
public:
    // The page reduced to 8 bits per pixel with a 256-entry colour table, stretched to
    // canvasSize first when that is valid and differs from the page's size.
    static QImage prepare(const QImage& page, QSize canvasSize = {});

    // Writes prepare(page, canvasSize) to path through a temporary file renamed into place, so a
    // failed save never leaves a damaged picture. Throws core::Error.
    static void save(const QImage& page, const QString& path, QSize canvasSize = {});
};

} // namespace library
