#pragma once
// The texture and stamp pictures the window tests use: the program's own when they are built in,
// otherwise small made-up ones, compiled with rcc and registered at the same resource paths.
#include "panel/picture_lists.h"

#include <QDir>
#include <QLibraryInfo>
#include <QPainter>
#include <QProcess>
#include <QResource>
#include <QTemporaryDir>

// A later call after a success finds the pictures through this same lookup and returns without
// drawing again.
inline bool ensureTestArt() {
    if (!panel::texturePicture(1).isNull() && !panel::stampPicture(1, 0).isNull())
        return true;
    // Static, so the folder with the registered art.rcc lasts until the program ends and not just
    // until this call returns.
    static QTemporaryDir dir;
    QDir root(dir.path());
    QString qrc = "<RCC><qresource prefix=\"/art\">\n";
    const auto add = [&](const QString& name, const QImage& image) {
        // QImage::save does not create folders, so the picture's subfolder has to exist first.
        root.mkpath(QFileInfo(root.filePath(name)).path());
        image.save(root.filePath(name));
        qrc += "<file>" + name + "</file>\n";
    };
    for (int k = 1; k <= panel::TextureCount; ++k) {
        // Stripes of two colours, different for every texture, with a mark at its corner.
        QImage tex(panel::TexturePictureSize, QImage::Format_RGB32);
        // The hue moves 5 degrees per texture: texture 1 has hue 5 with stripes of hue 185, and 72
        // textures fit before hues repeat.
        tex.fill(QColor::fromHsv(k * 5 % 360, 200, 230));
        QPainter p(&tex);
        for (int x = 0; x < 150; x += 30)
            p.fillRect(x, 0, 12, 150, QColor::fromHsv((k * 5 + 180) % 360, 255, 120));
        p.fillRect(0, 0, 7, 5, Qt::black);
        add(QStringLiteral("textures/tex%1.png").arg(k, 2, 10, QLatin1Char('0')), tex);
    }
    for (int set = 1; set <= panel::StampSetCount; ++set) {
        for (int i = 0; i < panel::stampCount(set); ++i) {
            QImage stamp(panel::stampPictureSize(set), QImage::Format_ARGB32);
            stamp.fill(Qt::transparent);
            QPainter p(&stamp);
            p.setBrush(QColor::fromHsv(set * 40, 255, 200));
            p.setPen(Qt::NoPen);
            p.drawEllipse(stamp.rect().adjusted(20, 20, -20, -20));
            // Files count from 1 while the index counts from 0: set 1, index 0 becomes
            // stamps/set1/01.png.
            add(QStringLiteral("stamps/set%1/%2.png").arg(set).arg(i + 1, 2, 10, QLatin1Char('0')),
                stamp);
        }
        QImage thumb(panel::StampThumbnailSize, QImage::Format_RGB32);
        thumb.fill(QColor::fromHsv(set * 40, 255, 200));
        add(QStringLiteral("stamps/thumbs/set%1.png").arg(set), thumb);
    }
    qrc += "</qresource></RCC>\n";
    QFile file(root.filePath("art.qrc"));
    if (!file.open(QIODevice::WriteOnly) || file.write(qrc.toUtf8()) < 0)
        return false;
    // Closing flushes the list to disk before the separate rcc process reads it.
    file.close();
    const QString rcc = QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + "/rcc";
    // execute waits for rcc to end and gives a negative number if it cannot start or crashes, so
    // one test against 0 covers every failure.
    if (QProcess::execute(
            rcc, {"--binary", "-o", root.filePath("art.rcc"), root.filePath("art.qrc")}) != 0)
        return false;
    return QResource::registerResource(root.filePath("art.rcc")) &&
           !panel::texturePicture(1).isNull();
}
