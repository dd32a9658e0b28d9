/*
 * Keeps coloured pages as PNG files that carry their own key, caption and time as text, so the
 * folder is its own index. keep() writes these texts and list() reads them back, accepting a file
 * only if its name follows from its key. keep() also relies on the order list() gives, both to
 * choose a time newer than the rest and to find the oldest pages to remove. open() and
 * storedSize() work from a path alone and share one memory limit on the picture's size.
 */
#include "library/album.h"

#include "canvas/page_loader.h"
#include "core/file_replacer.h"
#include "core/own_folder.h"
#include "core/regular_file.h"
#include "core/system_error.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <algorithm>

namespace library {

namespace {

// These names are stored in the files: with another KeyText, list() would skip every page already
// kept.
const QString KeyText = QStringLiteral("Key");
const QString CaptionText = QStringLiteral("Caption");
const QString KeptText = QStringLiteral("Kept");
const QString Prefix = QStringLiteral("page-");
const QString Suffix = QStringLiteral(".png");

// The reader keeps a pointer to the buffer, so the buffer must outlive it; callers declare the
// buffer first. The caller owns the reader. The data is set before opening, since QBuffer ignores
// setData() while open.
QImageReader* readerOver(QBuffer& buffer, const QByteArray& bytes) {
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    auto* reader = new QImageReader(&buffer, "png");
    return reader;
}

} // namespace

qint64 Album::currentTime() {
    return QDateTime::currentMSecsSinceEpoch();
}

// The same key always gives the same name, which is what makes a page replace its older copy. The
// first 20 hex digits are 80 bits of the hash.
QString Album::fileNameFor(const QString& key) {
    const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1);
    return Prefix + QString::fromLatin1(hash.toHex().left(20)) + Suffix;
}

// Cuts by length without looking, so the name must end in Suffix: page-ab.png gives page-ab.film,
// and its newer film is page-ab.film-new. Neither matches the page wildcard, so list() never takes
// a film for a page.
QString Album::filmFileFor(const QString& pageFile) {
    return pageFile.chopped(Suffix.size()) + QStringLiteral(".film");
}

QString Album::newerFilmFileFor(const QString& pageFile) {
    return filmFileFor(pageFile) + QStringLiteral("-new");
}

QString Album::fileNamePattern() {
    return Prefix + QStringLiteral("*") + Suffix;
}

QList<AlbumEntry> Album::list() const {
    QList<AlbumEntry> entries;
    if (core::checkOwnFolder(m_folder) != 0)
        return entries;
    const QStringList names =
        QDir(m_folder).entryList({fileNamePattern()}, QDir::Files | QDir::NoSymLinks, QDir::Name);
    for (const QString& name : names) {
        const core::FileBytes file =
            core::readRegularFile(QDir(m_folder).filePath(name), MaxFileBytes);
        if (file.status != core::FileBytes::Ok)
            continue;
        QBuffer buffer;
        std::unique_ptr<QImageReader> reader(readerOver(buffer, file.bytes));
        // The header and the text chunks before the pixels: cheap, and enough to tell ours.
        AlbumEntry entry;
        entry.file = name;
        entry.key = reader->text(KeyText);
        entry.caption = reader->text(CaptionText);
        // A missing or malformed time reads as 0, so such a page sorts behind those with a real
        // time and is among the first to go.
        entry.kept = reader->text(KeptText).toLongLong();
        // Comparing the name with the key leaves out renamed copies, so a key has at most one
        // entry.
        if (!reader->canRead() || !reader->size().isValid() || entry.key.isEmpty() ||
            fileNameFor(entry.key) != name)
            continue;
        entries.append(entry);
    }
    // Stable, so pages with equal times stay in name order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const AlbumEntry& a, const AlbumEntry& b) { return a.kept > b.kept; });
    return entries;
}

bool Album::keep(const QImage& page, const QString& key, const QString& caption, qint64 now,
                 QString* reason, QString* detail) const {
    const auto fail = [&](const QString& why, const QString& systemText = QString()) {
        if (reason)
            *reason = why;
        if (detail)
            *detail = systemText;
        return false;
    };
    if (page.isNull() || key.isEmpty())
        return fail(QStringLiteral("нет страницы"));
    if (const int error = core::makeOwnFolder(m_folder))
        return fail(core::russianReason(error), core::systemText(error));
    // Read before the write, so it may still hold this page's older copy. If the newest entry is
    // at 5000 and the clock was set back to 4000, the new time is 5001.
    const QList<AlbumEntry> before = list();
    // Strictly newer than every entry, whatever the clock says.
    const qint64 kept = before.isEmpty() ? now : std::max(now, before.front().kept + 1);

    QImage stored = page.convertToFormat(QImage::Format_RGB888);
    // The PNG writer saves an image's texts as text chunks, which list() reads back.
    stored.setText(KeyText, key);
    stored.setText(CaptionText, caption);
    stored.setText(KeptText, QString::number(kept));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // A high quality is a low zlib level for PNG: quick at a page change, and a coloured page of
    // flat areas packs well even so.
    writer.setQuality(80);
    if (!writer.write(stored))
        return fail(QStringLiteral("рисунок не удалось сжать"), writer.errorString());
    const QString name = fileNameFor(key);
    QString why, systemText;
    // Old pages are removed only after this succeeds, so a failed write costs none of them.
    if (!core::FileReplacer::write(QDir(m_folder).filePath(name), bytes, &why, &systemText))
        return fail(why, systemText);

    // The oldest beyond the limit go; the page just kept is the newest.
    int count = 1;
    // With a limit of 3 and A, B, C kept, adding D counts A as 2, B as 3 and C as 4, so C goes.
    // Keeping B again skips its old entry, and nothing goes.
    for (const AlbumEntry& entry : before) {
        if (entry.file == name)
            continue;
        if (++count > m_limit)
            for (const QString& file :
                 {entry.file, filmFileFor(entry.file), newerFilmFileFor(entry.file)})
                QFile::remove(QDir(m_folder).filePath(file));
    }
    return true;
}

QSize Album::storedSize(const QString& path) {
    const core::FileBytes file = core::readRegularFile(path, MaxFileBytes);
    if (file.status != core::FileBytes::Ok)
        return {};
    QBuffer buffer;
    std::unique_ptr<QImageReader> reader(readerOver(buffer, file.bytes));
    const QSize size = reader->size();
    // The same size test as in open(), so a page refused there for its size is empty here too.
    return size.isValid() && canvas::PageLoader::fitsMemory(size) ? size : QSize();
}

QImage Album::open(const QString& path, QSize area) {
    const core::FileBytes file = core::readRegularFile(path, MaxFileBytes);
    if (file.status != core::FileBytes::Ok)
        return {};
    QBuffer buffer;
    std::unique_ptr<QImageReader> reader(readerOver(buffer, file.bytes));
    // Checked before read(), because a small file can declare a picture that needs far more memory
    // once decoded.
    if (!reader->size().isValid() || !canvas::PageLoader::fitsMemory(reader->size()))
        return {};
    const QImage stored = reader->read();
    if (stored.isNull())
        return {};
    // An empty area asks for no fitting: the page comes back at its stored size.
    if (area.isEmpty() || stored.size() == area)
        return stored.convertToFormat(QImage::Format_RGB32);
    // On an area of 1000 x 1000, a page of 800 x 600 is drawn unscaled with white to its right and
    // below, and one of 2000 x 1000 becomes 1000 x 500. The fill is needed because a new QImage
    // starts with undefined pixels.
    QImage page(area, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    // Sampled, not smoothed: a grey edge on a black outline would let a fill through.
    if (stored.width() <= area.width() && stored.height() <= area.height())
        painter.drawImage(0, 0, stored);
    else
        painter.drawImage(0, 0, stored.scaled(area, Qt::KeepAspectRatio, Qt::FastTransformation));
    return page;
}

} // namespace library
