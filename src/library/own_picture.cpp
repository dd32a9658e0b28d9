#include "library/own_picture.h"

#include "canvas/page_loader.h"
#include "core/error.h"
#include "core/own_folder.h"
#include "core/regular_file.h"
#include "core/system_error.h"
#include "library/bmp_file.h"
#include "library/page_encoder.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>

namespace library {

namespace {

// `size` scaled down to fit inside `box`, proportions kept; unchanged when it already fits.
QSize fittedInside(QSize size, QSize box) {
    if (box.isEmpty() || (size.width() <= box.width() && size.height() <= box.height()))
        return size;
    return size.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

// Whether a JPEG file ends before its picture does: no end marker after the last scan. The
// decoder fills what is missing with grey and calls it a warning; a page made of that would
// keep a grey lower part. (Inside a scan a 0xFF byte is always followed by 0x00 or a restart
// marker, so an end marker there is the real one.)
bool jpegCutShort(const QByteArray& bytes) {
    const qsizetype lastScan = bytes.lastIndexOf(QByteArrayView("\xFF\xDA"));
    return lastScan < 0 || bytes.indexOf(QByteArrayView("\xFF\xD9"), lastScan + 2) < 0;
}

} // namespace

QString OwnPicture::bmpName(const QString& sourcePath) {
    const QString name = QFileInfo(sourcePath).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return (dot > 0 ? name.left(dot) : name) + QStringLiteral(".bmp");
}

QImage OwnPicture::read(const QString& sourcePath, QSize maxSize) {
    const QString shown = QDir::toNativeSeparators(sourcePath);
    const core::FileBytes file =
        core::readRegularFile(sourcePath, canvas::PageLoader::MaxFileBytes);
    if (file.status == core::FileBytes::TooLarge)
        throw core::Error(
            QStringLiteral("Картинка %1 слишком большая, её открыть нельзя.").arg(shown));
    if (file.status != core::FileBytes::Ok)
        throw core::Error(QStringLiteral("Не удалось открыть картинку %1: это не файл или его "
                                         "нельзя прочитать")
                              .arg(shown));

    QBuffer buffer;
    buffer.setData(file.bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    // A photo too large to decode whole is decoded scaled (JPEG scales in the decoder) to the
    // larger side of the box, which covers the box in either orientation.
    const QSize stored = canvas::PageLoader::pictureSize(reader);
    if (stored.isValid() && !canvas::PageLoader::fitsMemory(stored)) {
        const int side = maxSize.isEmpty() ? 4096 : qMax(maxSize.width(), maxSize.height());
        const QSize decode = fittedInside(stored, QSize(side, side));
        if (!canvas::PageLoader::fitsMemory(decode))
            throw core::Error(
                QStringLiteral("Картинка %1 слишком большая, её открыть нельзя.").arg(shown));
        reader.setScaledSize(decode);
    }
    QImage picture = reader.read();
    if (picture.isNull())
        throw core::Error(QStringLiteral("Не удалось открыть картинку %1: файл повреждён или это "
                                         "не картинка.")
                              .arg(shown),
                          reader.errorString());
    if (file.bytes.startsWith("\xFF\xD8") && jpegCutShort(file.bytes))
        throw core::Error(QStringLiteral("Картинка %1 записана не до конца: файл обрывается, и "
                                         "нижней части картинки нет. Откройте её, когда она "
                                         "будет записана целиком.")
                              .arg(shown));
    return picture;
}

QString OwnPicture::import(const QString& sourcePath, const QString& myPagesFolder, QSize maxSize) {
    QImage picture = read(sourcePath, maxSize);
    // A smooth reduction keeps thin lines as darker pixels, which the line rule then makes
    // black; sampling would drop them.
    const QSize target = fittedInside(picture.size(), maxSize);
    if (target != picture.size())
        picture = picture.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage page =
        PageEncoder::prepare(picture).convertToFormat(QImage::Format_RGB888); // 24-bit BMP

    const QString name = bmpName(sourcePath);
    store(page, myPagesFolder, name);
    return name;
}

void OwnPicture::store(const QImage& page, const QString& myPagesFolder, const QString& name) {
    if (const int error = core::makeOwnFolder(myPagesFolder))
        throw core::Error(
            QStringLiteral("Не удалось сохранить картинку в папку %1: %2.")
                .arg(QDir::toNativeSeparators(myPagesFolder), core::russianReason(error)),
            core::systemText(error));
    BmpFile::save(page, QDir(myPagesFolder).filePath(name));
}

} // namespace library
