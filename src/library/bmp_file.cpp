/*
 * Encodes images as BMP in memory and hands the finished bytes to FileReplacer, so an image that
 * cannot be encoded never touches the file at the path.
 */
#include "library/bmp_file.h"

#include "core/error.h"
#include "core/file_replacer.h"

#include <QBuffer>
#include <QDir>

namespace library {

// Going through RGB32 first drops any alpha, so the palette is built from plain colours. Black
// entries are then added at the end of the table, which leaves the pixels' indexes valid: a
// two-colour page keeps entries 0 and 1 and gains 254 unused ones.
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
    QString reason, detail;
    if (!core::FileReplacer::write(path, bytes, &reason, &detail))
        throw core::Error(QStringLiteral("Не удалось сохранить файл %1: %2.")
                              .arg(QDir::toNativeSeparators(path), reason),
                          detail);
}

} // namespace library
