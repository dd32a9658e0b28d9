/*
 * Encodes a picture as JPEG in memory and then stores it under a random name nobody has used in
 * the folder. Encoding comes first, so a picture that cannot be encoded leaves no file behind.
 */
#include "online/upload_picture.h"

#include "online/random_file_name.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>

namespace online {

std::optional<UploadPicture> saveUploadPicture(const QImage& shown, const QString& folder,
                                               core::RandomSource& random) {
    if (shown.isNull())
        return std::nullopt;
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(JpegQuality);
    if (!writer.write(shown.convertToFormat(QImage::Format_RGB888)))
        return std::nullopt;

    // Reseeds the caller's generator, by default the shared one. Once is enough: repeated attempts
    // draw on from the same sequence.
    random.reseedFromClock();
    for (int attempt = 0; attempt < 100; ++attempt) {
        UploadPicture picture;
        picture.fileName = RandomFileName(10, random) + QStringLiteral(".jpg");
        picture.path = QDir(folder).filePath(picture.fileName);
        // NewOnly: never replaces a kept picture, never writes through a link at that name.
        QFile file(picture.path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // A taken name is drawn again. exists() follows links and is false for a dangling one,
            // hence the separate link test. Any other failure, such as a missing folder, would
            // only repeat, so it ends the search.
            if (QFileInfo::exists(picture.path) || QFileInfo(picture.path).isSymLink())
                continue;
            return std::nullopt;
        }
        if (file.write(jpeg) != jpeg.size() || !file.flush()) {
            file.close();
            file.remove();
            return std::nullopt;
        }
        return picture;
    }
    return std::nullopt;
}

} // namespace online
