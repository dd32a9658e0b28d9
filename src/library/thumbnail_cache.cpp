#include "library/thumbnail_cache.h"

#include "canvas/page_loader.h"
#include "core/file_replacer.h"
#include "core/regular_file.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QImageReader>
#include <QPainter>

namespace library {

namespace {

QImage decode(const QByteArray& bytes, QSize scaledBox = {}) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    if (!size.isValid())
        return {};
    // A decoder that can scale (JPEG) gives a smaller picture at a fraction of the cost; the
    // thumbnail is smoothed from twice its size. Others decode whole, within the page cap.
    if (scaledBox.isValid() && reader.supportsOption(QImageIOHandler::ScaledSize)) {
        const QSize twice = size.scaled(scaledBox * 2, Qt::KeepAspectRatio);
        if (twice.width() < size.width())
            reader.setScaledSize(twice.expandedTo(QSize(1, 1)));
    } else if (!canvas::PageLoader::fitsMemory(size)) {
        return {};
    }
    return reader.read();
}

} // namespace

QString ThumbnailCache::cacheName(const QByteArray& content, int side) {
    const QByteArray hash = QCryptographicHash::hash(content, QCryptographicHash::Sha256);
    return QString::fromLatin1(hash.toHex()) + QStringLiteral("-%1.png").arg(side);
}

QImage ThumbnailCache::make(const QImage& page, int side) {
    if (page.isNull() || side <= 0)
        return {};
    const QSize fitted = page.size().scaled(side, side, Qt::KeepAspectRatio).expandedTo({1, 1});
    QImage thumb(fitted, QImage::Format_RGB32);
    thumb.fill(Qt::white); // transparent parts of a picture show white, as on the page
    QPainter painter(&thumb);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Averaged down, so thin outlines stay visible as grey instead of vanishing.
    painter.drawImage(QRect(QPoint(0, 0), fitted),
                      page.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return thumb;
}

ThumbnailCache::Result ThumbnailCache::thumbnail(const QString& pageFile, int side) const {
    Result result;
    const core::FileBytes page = core::readRegularFile(pageFile, canvas::PageLoader::MaxFileBytes);
    if (page.status != core::FileBytes::Ok || side <= 0)
        return result;
    const QString cached =
        m_folder.isEmpty() ? QString() : QDir(m_folder).filePath(cacheName(page.bytes, side));

    const core::FileBytes stored =
        cached.isEmpty() ? core::FileBytes{} : core::readRegularFile(cached, MaxCachedBytes);
    if (stored.status == core::FileBytes::Ok) {
        const QImage image = decode(stored.bytes);
        if (!image.isNull() && qMax(image.width(), image.height()) == side) {
            result.image = image.convertToFormat(QImage::Format_RGB32);
            result.source = Source::Cache;
            return result;
        }
    }

    result.image = make(decode(page.bytes, QSize(side, side)), side);
    if (result.image.isNull())
        return result;
    result.source = Source::Made;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!cached.isEmpty() && QDir().mkpath(m_folder) && result.image.save(&buffer, "PNG"))
        core::FileReplacer::write(cached, bytes);
    return result;
}

} // namespace library
