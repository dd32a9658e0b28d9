#include "library/own_picture.h"

#include "canvas/jpeg_decoder.h"
#include "canvas/page_loader.h"
#include "core/error.h"
#include "core/own_folder.h"
#include "core/regular_file.h"
#include "core/system_error.h"
#include "library/bmp_file.h"
#include "library/catalogue.h"
#include "library/page_encoder.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QTransform>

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
// marker, so an end marker there is the real one.) Looked for from the end, where the last end
// marker lies: searching the whole file backwards for the last scan cost a photo's page a
// millisecond.
bool jpegCutShort(const QByteArray& bytes) {
    const QByteArrayView scan("\xFF\xDA");
    const qsizetype end = bytes.lastIndexOf(QByteArrayView("\xFF\xD9"));
    return end < 0 || bytes.indexOf(scan) < 0 ||
           bytes.indexOf(scan, std::max<qsizetype>(0, end - 1)) >= 0;
}

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

[[noreturn]] void refuseTooLarge(const QString& path) {
    throw core::Error(
        QStringLiteral("Картинка %1 слишком большая, её открыть нельзя.").arg(shown(path)));
}

[[noreturn]] void refuseDamaged(const QString& path, const QString& detail) {
    throw core::Error(
        QStringLiteral("Не удалось открыть картинку %1: файл повреждён или это не картинка.")
            .arg(shown(path)),
        detail);
}

// The decoders call a JPEG cut short a warning and fill its missing lower part with grey.
void refuseCutShort(const QByteArray& jpegBytes, const QString& path) {
    if (jpegCutShort(jpegBytes))
        throw core::Error(QStringLiteral("Картинка %1 записана не до конца: файл обрывается, и "
                                         "нижней части картинки нет. Откройте её, когда она "
                                         "будет записана целиком.")
                              .arg(shown(path)));
}

// The file's bytes: a regular file within the page loader's cap.
QByteArray readFile(const QString& path) {
    const core::FileBytes file = core::readRegularFile(path, canvas::PageLoader::MaxFileBytes);
    if (file.status == core::FileBytes::TooLarge)
        refuseTooLarge(path);
    if (file.status != core::FileBytes::Ok)
        throw core::Error(QStringLiteral("Не удалось открыть картинку %1: это не файл или его "
                                         "нельзя прочитать")
                              .arg(shown(path)));
    return file.bytes;
}

// Any picture Qt reads, told by content and turned as its EXIF orientation says.
QImage decodeWithQt(const QByteArray& bytes, const QString& path, QSize maxSize) {
    QBuffer buffer;
    buffer.setData(bytes);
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
            refuseTooLarge(path);
        reader.setScaledSize(decode);
    }
    QImage picture = reader.read();
    if (picture.isNull())
        refuseDamaged(path, reader.errorString());
    if (bytes.startsWith("\xFF\xD8"))
        refuseCutShort(bytes, path);
    return picture;
}

// A decoded JPEG turned as the EXIF orientation of its file says, as Qt's reader turns it:
// mirrored and flipped first, then a quarter turn clockwise.
QImage oriented(const QImage& image, const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    const QImageIOHandler::Transformations turn = reader.transformation();
    if (turn == QImageIOHandler::TransformationNone)
        return image;
    QImage turned = image.mirrored(turn.testFlag(QImageIOHandler::TransformationMirror),
                                   turn.testFlag(QImageIOHandler::TransformationFlip));
    if (turn.testFlag(QImageIOHandler::TransformationRotate90))
        turned = turned.transformed(QTransform().rotate(90));
    return turned;
}

} // namespace

QString OwnPicture::bmpName(const QString& sourcePath) {
    const QString name = QFileInfo(sourcePath).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return (dot > 0 ? name.left(dot) : name) + QStringLiteral(".bmp");
}

QImage OwnPicture::read(const QString& sourcePath, QSize maxSize) {
    return decodeWithQt(readFile(sourcePath), sourcePath, maxSize);
}

QImage OwnPicture::readPhoto(const QString& sourcePath, int side) {
    const QByteArray bytes = readFile(sourcePath);
    if (bytes.startsWith("\xFF\xD8\xFF")) { // a JPEG, whatever its name
        const canvas::JpegPicture jpeg = canvas::decodeJpeg(bytes, side, true);
        if (jpeg.status == canvas::JpegPicture::Status::Ok) {
            refuseCutShort(bytes, sourcePath);
            return oriented(jpeg.image, bytes);
        }
        if (jpeg.status == canvas::JpegPicture::Status::TooLarge)
            refuseTooLarge(sourcePath);
        // CMYK, which Qt's reader makes RGB of; or damaged, which it words.
    }
    return decodeWithQt(bytes, sourcePath, {});
}

QImage OwnPicture::prepare(const QString& sourcePath, QSize maxSize) {
    QImage picture = read(sourcePath, maxSize);
    // A smooth reduction keeps thin lines as darker pixels, which the line rule then makes
    // black; sampling would drop them.
    const QSize target = fittedInside(picture.size(), maxSize);
    if (target != picture.size())
        picture = picture.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return PageEncoder::prepare(picture).convertToFormat(QImage::Format_RGB888); // 24-bit BMP
}

QString OwnPicture::ownPageName(const QString& sourcePath, const QString& myPagesFolder) {
    const QFileInfo source(sourcePath);
    const QString folder = QDir(myPagesFolder).canonicalPath();
    if (folder.isEmpty() || QFileInfo(source.absolutePath()).canonicalFilePath() != folder ||
        !Catalogue::isOwnPictureName(source.fileName()))
        return {};
    if (!source.isFile() || source.isSymLink())
        throw core::Error(QStringLiteral("Не удалось открыть картинку %1: это не файл или его "
                                         "нельзя прочитать")
                              .arg(shown(sourcePath)));
    return source.fileName();
}

OwnPicture::Place OwnPicture::place(const QImage& page, const QString& myPagesFolder,
                                    const QString& name) {
    const QDir folder(myPagesFolder);
    const QFileInfo there(folder.filePath(name));
    if (!there.exists() && !there.isSymLink())
        return {};
    if (there.isFile() && !there.isSymLink()) {
        const QByteArray wanted = BmpFile::encode(page);
        if (there.size() == wanted.size() &&
            core::readRegularFile(there.filePath(), wanted.size() + 1).bytes == wanted)
            return {Place::Kind::Same, {}};
    }
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    for (int n = 2; n < 10000; ++n) {
        const QString other = QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(extension);
        const QFileInfo taken(folder.filePath(other));
        if (!taken.exists() && !taken.isSymLink())
            return {Place::Kind::Taken, other};
    }
    return {Place::Kind::Taken, {}}; // only replacing is left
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
