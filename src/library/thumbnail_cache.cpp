#include "library/thumbnail_cache.h"

#include "canvas/page_loader.h"
#include "core/file_replacer.h"
#include "core/regular_file.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QImageReader>
#include <QPainter>
#include <vector>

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

// Each k x k block of the picture becomes its darkest pixel, channel by channel: thin outlines
// stay whole and dark instead of fading into dots when the page is reduced ten times.
QImage darkestOfBlocks(const QImage& picture, int k) {
    const QImage src = picture.convertToFormat(QImage::Format_RGB32);
    QImage out(src.width() / k, src.height() / k, QImage::Format_RGB32);
    std::vector<QRgb> row(std::size_t(out.width()));
    for (int oy = 0; oy < out.height(); ++oy) {
        std::fill(row.begin(), row.end(), 0xFFFFFFFFu);
        for (int r = 0; r < k; ++r) {
            const auto* line = reinterpret_cast<const QRgb*>(src.constScanLine(oy * k + r));
            for (int ox = 0; ox < out.width(); ++ox) {
                QRgb& dark = row[std::size_t(ox)];
                for (const QRgb* p = line + ox * k; p < line + ox * k + k; ++p)
                    dark = qRgb(qMin(qRed(dark), qRed(*p)), qMin(qGreen(dark), qGreen(*p)),
                                qMin(qBlue(dark), qBlue(*p)));
            }
        }
        std::copy(row.begin(), row.end(), reinterpret_cast<QRgb*>(out.scanLine(oy)));
    }
    return out;
}

} // namespace

QString ThumbnailCache::cacheName(const QByteArray& content, int side) {
    const QByteArray hash = QCryptographicHash::hash(content, QCryptographicHash::Sha256);
    // The version names how the picture is made: a better way makes the old ones unused.
    return QString::fromLatin1(hash.toHex()) + QStringLiteral("-%1-v2.png").arg(side);
}

QImage ThumbnailCache::make(const QImage& page, int side) {
    if (page.isNull() || side <= 0)
        return {};
    const QSize fitted = page.size().scaled(side, side, Qt::KeepAspectRatio).expandedTo({1, 1});
    QImage onWhite(page.size(), QImage::Format_RGB32);
    onWhite.fill(Qt::white); // transparent parts of a picture show white, as on the page
    {
        QPainter painter(&onWhite);
        painter.drawImage(0, 0, page);
    }
    // Down to just above the size by the darkest pixels, then smoothly the small rest of the way.
    const int k = qMin(page.width() / fitted.width(), page.height() / fitted.height());
    const QImage reduced = k >= 2 ? darkestOfBlocks(onWhite, k) : onWhite;
    return reduced.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_RGB32);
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
