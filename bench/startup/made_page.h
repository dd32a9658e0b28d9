#pragma once
// The generated pages both start-up benchmarks pack: line drawings of the size of a real page,
// outlines only (stored at 1 bit per pixel like the sample pages); every tenth has a coloured
// block and is stored at 8 bits.
#include "library/page_encoder.h"

#include <QByteArray>
#include <QImage>
#include <QPainter>

namespace bench {

inline QByteArray makePage(int n) {
    QImage image(1100, 800, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::black, 4));
    for (int i = 0; i < 12; ++i)
        painter.drawEllipse(50 + (i * 83 + n * 17) % 900, 40 + (i * 57 + n * 29) % 600, 150, 110);
    if (n % 10 == 0)
        painter.fillRect(10, 10, 80, 80, QColor(200, 120, 40));
    painter.end();
    return library::PageEncoder::encode(library::PageEncoder::prepare(image));
}

} // namespace bench
