#include "library/bmp_file.h"

#include "core/error.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace library {

QImage BmpFile::toIndexed8(const QImage& image) {
    // AvoidDither keeps a page of 256 colours or fewer exact; only richer pictures are dithered.
    QImage indexed = image.convertToFormat(QImage::Format_RGB32)
                         .convertToFormat(QImage::Format_Indexed8, Qt::AvoidDither);
    QList<QRgb> table = indexed.colorTable();
    while (table.size() < 256)
        table.append(qRgb(0, 0, 0));
    indexed.setColorTable(table);
    return indexed;
}

QByteArray BmpFile::encode(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "BMP"))
        throw core::Error(QStringLiteral("Не удалось закодировать картинку в формате BMP"));
    return bytes;
}

void BmpFile::save(const QImage& image, const QString& path) {
    const QByteArray bytes = encode(image);
    // A fresh file of our own in the target's folder (created exclusively, so nothing placed
    // there beforehand is written through), renamed over the target's name: rename() replaces
    // a symbolic link itself, where QSaveFile would follow it and write to its target.
    QTemporaryFile file(QDir(QFileInfo(path).absolutePath()).filePath(".raskraska-XXXXXX.tmp"));
    bool ok = file.open() && file.write(bytes) == bytes.size() && file.flush() &&
              ::fsync(file.handle()) == 0;
    ok = ok && file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                   QFileDevice::ReadGroup | QFileDevice::ReadOther);
    QString reason = file.errorString();
    file.close();
    ok = ok && file.error() == QFileDevice::NoError;
    if (ok && std::rename(QFile::encodeName(file.fileName()).constData(),
                          QFile::encodeName(path).constData()) != 0) {
        reason = qt_error_string(errno);
        ok = false;
    }
    if (ok)
        file.setAutoRemove(false); // it is the target now
    if (!ok)                       // the temporary file goes with `file`
        throw core::Error(QStringLiteral("Не удалось сохранить картинку в файл %1: %2")
                              .arg(QDir::toNativeSeparators(path), reason));
}

} // namespace library
