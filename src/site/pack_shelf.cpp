/*
 * Keeps an in-memory catalogue of page packs, built from the *.pak files of a folder and from one
 * pack assembled in memory out of approved drawings. The public calls packs(), download() and
 * picture() take m_mutex and hold it to the end; the refresh functions and find() rely on that
 * lock and take none themselves. refreshFolder() hashes and describes new or changed files, while
 * refreshParents() rebuilds the assembled pack when the list of approved ids differs. Both kinds
 * go through describe(), so they yield the same sort of PackInfo, and later lookups go by the hash
 * of the bytes.
 */
#include "site/pack_shelf.h"

#include "canvas/page_loader.h"
#include "core/cp1251.h"
#include "core/regular_file.h"
#include "library/pack_reader.h"
#include "library/pack_writer.h"
#include "library/page_encoder.h"
#include "library/page_name.h"
#include "library/thumbnail_cache.h"
#include "site/picture_maker.h"
#include "site/store.h"

#include <QBuffer>
#include <QCollator>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QSet>
#include <unistd.h>

namespace site {

const QString PackShelf::ParentsTitle = QStringLiteral("От родителей");

namespace {

// A page larger than this is counted but not drawn small.
constexpr qint64 MaxPageBytes = 64LL * 1024 * 1024;

// Reads from the device's current position to its end and leaves it there, so a caller that wants
// the bytes again must seek back first.
QByteArray sha256(QIODevice& device) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&device);
    return hash.result().toHex();
}

// The size is taken from the picture's header and checked before read() allocates the pixels. An
// oversized page and an undecodable one both come back as a null image.
QImage decodePage(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (!canvas::PageLoader::fitsMemory(canvas::PageLoader::pictureSize(reader)))
        return {};
    return reader.read();
}

// "Cats.PAK" gives "Cats"; a name without the ending is returned whole.
QString titleOf(const QString& fileName) {
    return fileName.endsWith(QLatin1String(".pak"), Qt::CaseInsensitive) ? fileName.chopped(4)
                                                                         : fileName;
}

// A drawing's title as a page name the program can store and open: Windows-1251 letters only,
// no character a file name may not hold.
QString pageNameFor(const QString& title, QSet<QString>& used) {
    // Characters are tested one at a time between two letters, so that one is judged for itself
    // and not for standing first or last. A character that does not survive the trip to
    // Windows-1251 and back becomes a space, which keeps the words on both sides apart.
    QString name;
    for (const QChar c : title) {
        const QString one(c);
        const bool storable =
            core::fromCp1251(core::toCp1251(one)) == one &&
            library::isSafePageName(QStringLiteral("x") + one + QStringLiteral("x"));
        name += storable ? c : QLatin1Char(' ');
    }
    // simplified() folds the runs of spaces left by replaced characters; the cut to 60 can end on
    // a space, hence the second trim.
    name = name.simplified().left(60).trimmed();
    while (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    if (name.isEmpty() || !library::isSafePageName(name + QStringLiteral(".bmp")))
        name = QStringLiteral("Рисунок");
    // Names are compared in lower case and without ".bmp": after "Кот", a drawing titled "кот"
    // becomes "кот (2).bmp" and the next one "кот (3).bmp". The set must be shared by the whole
    // pack for this to hold.
    QString unique = name;
    for (int n = 2; used.contains(unique.toLower()); ++n)
        unique = QStringLiteral("%1 (%2)").arg(name).arg(n);
    used.insert(unique.toLower());
    return unique + QStringLiteral(".bmp");
}

} // namespace

PackShelf::PackShelf(QString folder)
    : m_folder(std::move(folder)) {}

// A pack that does not open still gives its name, title and size, with zero pages. The hash stays
// empty for the caller to fill in.
PackInfo PackShelf::describe(QIODevice& pack, const QString& name) {
    PackInfo info;
    info.name = name;
    info.title = titleOf(name);
    info.size = pack.size();
    library::PackReader reader(&pack);
    if (!reader.open())
        return info;
    library::PackRecord record;
    while (reader.nextHeader(record)) {
        ++info.pages;
        // The page is already counted, so skipping it costs just its small picture. A page that is
        // too large or fails to decode takes no place among the four: if page 2 is damaged in a
        // pack of six, the pictures come from pages 1, 3, 4 and 5, and pages is still 6.
        if (info.pictures.size() >= Pictures || record.dataLength > MaxPageBytes)
            continue;
        QByteArray page;
        QBuffer buffer(&page);
        buffer.open(QIODevice::WriteOnly);
        if (!reader.copyData(&buffer))
            continue;
        const QImage image = decodePage(page);
        if (!image.isNull())
            info.pictures.append(
                PictureMaker::png(library::ThumbnailCache::make(image, PictureSide)));
    }
    return info;
}

QByteArray PackShelf::parentsPack(const QList<std::pair<QString, QByteArray>>& drawings) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSet<QString> used;
    for (const auto& [title, picture] : drawings) {
        const QImage page = QImage::fromData(picture, "PNG");
        // Skipped before a name is taken, so an unreadable drawing leaves no gap in the numbering.
        // If none can be read the result is empty.
        if (page.isNull())
            continue;
        library::PackWriter::writeRecord(
            buffer, {pageNameFor(title, used),
                     library::PageEncoder::encode(page.convertToFormat(QImage::Format_RGB32))});
    }
    return bytes;
}

// Needs m_mutex held. Brings m_files in line with the folder; a file whose size and time both
// match its entry is not opened.
void PackShelf::refreshFolder() {
    const QFileInfoList listed = QDir(m_folder).entryInfoList(
        {QStringLiteral("*.pak")}, QDir::Files | QDir::Readable, QDir::Name);
    QSet<QString> present;
    for (const QFileInfo& file : listed) {
        const QString path = file.absoluteFilePath();
        if (file.size() > MaxPackBytes)
            continue;
        // Marked present before it is opened: a changed file that cannot be opened at this moment
        // keeps its earlier entry and is tried again at the next refresh. An oversized file is
        // left unmarked, so the last loop drops an entry it had.
        present.insert(path);
        const auto known = m_files.constFind(path);
        if (known != m_files.constEnd() && known->info.size == file.size() &&
            known->modified == file.lastModified())
            continue;
        core::FileBytes::Status status = core::FileBytes::Missing;
        const int fd = core::openRegularFile(path, &status);
        if (fd < 0)
            continue;
        QFile pack;
        // On success the QFile owns the descriptor and closes it; on failure it does not, so it is
        // closed by hand.
        if (!pack.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            continue;
        }
        Entry entry;
        entry.path = path;
        entry.modified = file.lastModified();
        const QByteArray hash = sha256(pack);
        // Hashing has left the position at the end of the file, and the pack reader must start
        // from the first byte.
        pack.seek(0);
        entry.info = describe(pack, file.fileName());
        entry.info.sha256 = hash;
        m_files.insert(path, entry);
    }
    for (auto it = m_files.begin(); it != m_files.end();)
        it = present.contains(it.key()) ? std::next(it) : m_files.erase(it);
}

// Needs m_mutex held. The ids, the bytes and the description change together, so the hash in
// m_parents belongs to m_parentBytes.
void PackShelf::refreshParents(Store& store) {
    const QList<qint64> ids = store.approvedIds(WorkKind::Drawing, ParentsPages);
    if (ids == m_parentIds)
        return;
    QList<std::pair<QString, QByteArray>> drawings;
    // Oldest first: a new drawing adds a page at the end and the others keep their places.
    for (auto it = ids.crbegin(); it != ids.crend(); ++it) {
        const std::optional<Work> work = store.work(*it);
        const std::optional<QByteArray> picture = store.picture(*it, false);
        if (work && picture)
            drawings.append({work->title, *picture});
    }
    // Remembered even when no drawing could be used, so the same list is not worked through again
    // on the next request.
    m_parentIds = ids;
    m_parentBytes = drawings.isEmpty() ? QByteArray() : parentsPack(drawings);
    m_parents.reset();
    if (m_parentBytes.isEmpty())
        return;
    QBuffer buffer(&m_parentBytes);
    buffer.open(QIODevice::ReadOnly);
    PackInfo info = describe(buffer, ParentsTitle + QStringLiteral(".pak"));
    info.sha256 = QCryptographicHash::hash(m_parentBytes, QCryptographicHash::Sha256).toHex();
    m_parents = info;
}

QList<PackInfo> PackShelf::packs(Store& store) {
    std::lock_guard lock(m_mutex);
    refreshFolder();
    refreshParents(store);
    QList<PackInfo> list;
    for (const Entry& entry : std::as_const(m_files))
        list.append(entry.info);
    // The hash table has no useful order, so titles are sorted by Russian collation rules. The
    // parents' pack is appended after the sort to stay last.
    QCollator collator{QLocale(QLocale::Russian)};
    std::sort(list.begin(), list.end(), [&](const PackInfo& a, const PackInfo& b) {
        return collator.compare(a.title, b.title) < 0;
    });
    if (m_parents)
        list.append(*m_parents);
    return list;
}

// The pointer leads into m_files or m_parents: it holds until the next refresh and must not
// outlive the lock.
const PackInfo* PackShelf::find(const QByteArray& sha256) const {
    for (const Entry& entry : m_files)
        if (entry.info.sha256 == sha256)
            return &entry.info;
    if (m_parents && m_parents->sha256 == sha256)
        return &*m_parents;
    return nullptr;
}

std::optional<PackShelf::Download> PackShelf::download(const QByteArray& sha256, Store& store) {
    std::lock_guard lock(m_mutex);
    // A known hash is served without scanning the folder; an unknown one causes a single refresh,
    // in case the pack has just been added.
    if (!find(sha256)) {
        refreshFolder();
        refreshParents(store);
    }
    // The assembled pack travels as bytes with an empty path; a folder pack travels as a path with
    // empty bytes, plus the size and time recorded when it was read.
    if (m_parents && m_parents->sha256 == sha256)
        return Download{m_parents->name, QString(), m_parentBytes, m_parentBytes.size(), {}};
    for (const Entry& entry : std::as_const(m_files))
        if (entry.info.sha256 == sha256)
            return Download{entry.info.name, entry.path, {}, entry.info.size, entry.modified};
    return std::nullopt;
}

std::optional<QByteArray> PackShelf::picture(const QByteArray& sha256, int index, Store& store) {
    std::lock_guard lock(m_mutex);
    if (!find(sha256)) {
        refreshFolder();
        refreshParents(store);
    }
    // Looked up afresh, since a refresh may have replaced or removed entries. Index 1 is
    // pictures[0]; 0 and numbers past the last picture give nothing.
    const PackInfo* info = find(sha256);
    if (!info || index < 1 || index > info->pictures.size())
        return std::nullopt;
    return info->pictures[index - 1];
}

} // namespace site
