#pragma once
// Small pages drawn as text, one character a pixel, so a fixture and its expected result read
// like pictures.
#include <QImage>
#include <QStringList>

namespace testing {

inline QRgb artColour(QChar c) {
    switch (c.unicode()) {
    case '#':
        return qRgb(0, 0, 0);
    case '.':
        return qRgb(255, 255, 255);
    case 'r':
        return qRgb(255, 0, 0);
    case 'g':
        return qRgb(0, 128, 0);
    case 'b':
        return qRgb(0, 0, 255);
    case 'y':
        return qRgb(255, 255, 0);
    case 'k':
        return qRgb(26, 26, 26); // the palette's black: an ordinary colour
    default:
        return qRgb(c.unicode() & 0xFF, 77, 99); // letters stand for distinct colours
    }
}

inline QImage fromArt(const QStringList& rows) {
    QImage image(int(rows.value(0).size()), int(rows.size()), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, artColour(rows[y][x]));
    return image;
}

inline QStringList toArt(const QImage& image, const QString& alphabet) {
    QStringList rows;
    for (int y = 0; y < image.height(); ++y) {
        QString row;
        for (int x = 0; x < image.width(); ++x) {
            QChar found = '?';
            for (QChar c : alphabet)
                if (artColour(c) == (image.pixel(x, y) | 0xFF000000u))
                    found = c;
            row += found;
        }
        rows << row;
    }
    return rows;
}

} // namespace testing
