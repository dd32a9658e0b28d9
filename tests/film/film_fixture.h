#pragma once
// Pages and films for the film tests: small pages changed the ways a child changes them, and a
// film made of a list of pages.
#include "film/film.h"
#include "film/film_player.h"

#include <QPainter>
#include <QRandomGenerator>
#include <QtEndian>
#include <vector>
#include <zlib.h>

namespace filmtest {

// A white page with black outlines: a frame and a cross, as a colouring page has.
inline QImage outlinePage(QSize size) {
    QImage page(size, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter p(&page);
    p.setPen(QPen(Qt::black, 3));
    p.drawRect(QRect(QPoint(2, 2), size - QSize(5, 5)));
    p.drawLine(size.width() / 2, 0, size.width() / 2, size.height());
    p.drawLine(0, size.height() / 2, size.width(), size.height() / 2);
    return page;
}

// One change: a filled block, a stroke, a half turn, every pixel anew ("noise").
inline void change(QImage& page, const QString& kind, QRandomGenerator& random) {
    QPainter p(&page);
    const QColor colour = QColor::fromRgb(random.bounded(0x1000000));
    if (kind == "fill") {
        p.fillRect(QRect(random.bounded(page.width()), random.bounded(page.height()),
                         1 + random.bounded(page.width() / 2),
                         1 + random.bounded(page.height() / 2)),
                   colour);
    } else if (kind == "stroke") {
        p.setPen(QPen(colour, 1 + random.bounded(9)));
        p.drawLine(random.bounded(page.width()), random.bounded(page.height()),
                   random.bounded(page.width()), random.bounded(page.height()));
    } else if (kind == "turn") {
        p.end();
        page = page.transformed(QTransform().rotate(180));
    } else if (kind == "noise") {
        p.end();
        for (int y = 0; y < page.height(); ++y) {
            auto* row = reinterpret_cast<quint32*>(page.scanLine(y));
            for (int x = 0; x < page.width(); ++x)
                row[x] = 0xFF000000u | random.bounded(0x1000000);
        }
    }
}

// A film of these pages, one frame each, a second apart from `start`.
inline QByteArray filmOf(const std::vector<QImage>& pages, const film::FilmHeader& header = {},
                         qint64 start = 1700000000000, qint64 gap = 1000) {
    QByteArray bytes = film::encodeHeader(header);
    QImage state;
    for (size_t i = 0; i < pages.size(); ++i) {
        film::FrameBuilder frame(state, start + qint64(i) * gap, pages[i].size());
        frame.addPage(pages[i]);
        bytes += frame.finish();
    }
    return bytes;
}

// A whole frame, its CRC right, that claims a page of `size` and changes no tile: nothing of that
// size is made to write it, as a crafted film would.
inline QByteArray frameClaiming(QSize size, qint64 time = 1700000000000) {
    QImage state(QSize(1, 1), QImage::Format_RGB32);
    film::FrameBuilder frame(state, time, QSize(1, 1)); // no tile given: an empty frame
    QByteArray bytes = frame.finish();
    qToLittleEndian<quint16>(quint16(size.width()), bytes.data() + 20);
    qToLittleEndian<quint16>(quint16(size.height()), bytes.data() + 22);
    uLong sum = ::crc32(0L, Z_NULL, 0);
    sum = ::crc32(sum, reinterpret_cast<const Bytef*>(bytes.constData()), 28);
    sum = ::crc32(sum, reinterpret_cast<const Bytef*>(bytes.constData()) + film::FrameHeaderBytes,
                  uInt(bytes.size() - film::FrameHeaderBytes));
    qToLittleEndian<quint32>(quint32(sum), bytes.data() + 28);
    return bytes;
}

// A scripted colouring: the page after each change.
inline std::vector<QImage> colouring(QSize size, const QStringList& kinds, quint32 seed = 1) {
    QRandomGenerator random(seed);
    std::vector<QImage> pages{outlinePage(size)};
    for (const QString& kind : kinds) {
        QImage next = pages.back().copy();
        change(next, kind, random);
        pages.push_back(next);
    }
    return pages;
}

// The pages a film shows, frame by frame.
inline std::vector<QImage> pagesOf(const film::Film& film) {
    std::vector<QImage> pages;
    film::FilmPlayer player(film);
    for (int i = 0; i < film.frameCount(); ++i) {
        player.seek(i);
        pages.push_back(player.image());
    }
    return pages;
}

} // namespace filmtest
