#pragma once
// Small packs built byte by byte, so a test shows exactly which bytes it feeds the reader.
#include "core/cp1251.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>
#include <QtEndian>

namespace fixture {

inline QByteArray le16(quint16 v) {
    char b[2];
    qToLittleEndian(v, b);
    return QByteArray(b, 2);
}

inline QByteArray le32(quint32 v) {
    char b[4];
    qToLittleEndian(v, b);
    return QByteArray(b, 4);
}

// One well-formed record.
inline QByteArray record(const QString& name, const QByteArray& data) {
    const QByteArray raw = core::toCp1251(name);
    return le16(quint16(raw.size())) + raw + le32(quint32(data.size())) + data;
}

inline void write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

inline QByteArray read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A pack of real pages (small BMP pictures, each with a black line of its own), named
// "prefix 1.bmp" and on, as a site would offer it.
inline QByteArray pagePack(int pages, const QString& prefix = QStringLiteral("Рыбка")) {
    QByteArray pack;
    for (int i = 1; i <= pages; ++i) {
        QImage page(160, 120, QImage::Format_RGB32);
        page.fill(Qt::white);
        for (int x = 20; x < 140; ++x)
            page.setPixel(x, 20 + 10 * i, qRgb(0, 0, 0));
        QBuffer bmp;
        bmp.open(QIODevice::WriteOnly);
        page.save(&bmp, "BMP");
        pack += record(QStringLiteral("%1 %2.bmp").arg(prefix).arg(i), bmp.data());
    }
    return pack;
}

} // namespace fixture
