#pragma once
// Small packs built byte by byte, so a test shows exactly which bytes it feeds the reader.
#include "core/cp1251.h"

#include <QByteArray>
#include <QFile>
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

} // namespace fixture
