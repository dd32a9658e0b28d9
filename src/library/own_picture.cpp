#include "library/own_picture.h"

#include "core/error.h"
#include "library/bmp_file.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

namespace library {

QString OwnPicture::bmpName(const QString& sourcePath) {
    const QString name = QFileInfo(sourcePath).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return (dot > 0 ? name.left(dot) : name) + QStringLiteral(".bmp");
}

QString OwnPicture::import(const QString& sourcePath, const QString& myPagesFolder) {
    QImageReader reader(sourcePath);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > MaxSide || size.height() > MaxSide))
        reader.setScaledSize(size.scaled(MaxSide, MaxSide, Qt::KeepAspectRatio));
    const QImage picture = reader.read();
    if (picture.isNull())
        throw core::Error(QStringLiteral("Не удалось открыть картинку %1: %2")
                              .arg(QDir::toNativeSeparators(sourcePath), reader.errorString()));

    // Transparent parts become white, as on paper.
    QImage page(picture.size(), QImage::Format_RGB888);
    page.fill(Qt::white);
    QPainter(&page).drawImage(0, 0, picture);

    const QString name = bmpName(sourcePath);
    BmpFile::save(page, QDir(myPagesFolder).filePath(name));
    return name;
}

} // namespace library
