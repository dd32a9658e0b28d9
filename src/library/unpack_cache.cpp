/*
 * Lets a start skip pages that are already on disk, by comparing stamps of packs and page files
 * with a text index under the unpack folder. load() fills m_last, which pageIntact() reads; the
 * remember calls fill m_now, which save() writes, so an entry not remembered again drops out of
 * the index. load() has to run before pageIntact() can find anything, and a pack has to be
 * remembered before its pages.
 */
#include "library/unpack_cache.h"

#include "core/file_replacer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <cstring>
#include <vector>

#include <sys/stat.h>

namespace library {

namespace {

constexpr char Header[] = "raskraska unpack index 1";

inline quint64 rotl(quint64 v, int r) {
    return v << r | v >> (64 - r);
}

// Copied because the pointer need not be aligned for a quint64; the value follows the machine's
// byte order, and so does the hash.
inline quint64 load64(const char* p) {
    quint64 v;
    std::memcpy(&v, p, 8);
    return v;
}

struct Stat {
    bool ok = false;
    struct stat info {};
};

// lstat reports a link as a link, so the S_ISREG and S_ISDIR tests of the callers turn it down.
Stat lstatOf(const QString& path) {
    Stat s;
    s.ok = ::lstat(QFile::encodeName(path).constData(), &s.info) == 0;
    return s;
}

qint64 mtimeOf(const struct stat& info) {
    return qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

} // namespace

// Four independent multiply-rotate lanes over 32-byte blocks, then a murmur-style finish: a few
// GB/s, so hashing every pack costs less than reading it.
quint64 contentHash(const char* data, qint64 size, quint64 seed) {
    constexpr quint64 P1 = 0x9E3779B185EBCA87ull, P2 = 0xC2B2AE3D27D4EB4Full;
    quint64 lane[4] = {seed + P1 + P2, seed + P2, seed, seed - P1};
    qint64 i = 0;
    // 70 bytes make two rounds here, and the last 6 go through the byte loop below.
    for (; i + 32 <= size; i += 32)
        for (int k = 0; k < 4; ++k)
            lane[k] = rotl(lane[k] + load64(data + i + 8 * k) * P2, 31) * P1;
    quint64 h = rotl(lane[0], 1) + rotl(lane[1], 7) + rotl(lane[2], 12) + rotl(lane[3], 18);
    for (; i < size; ++i)
        h = (h ^ quint8(data[i])) * 0x100000001B3ull;
    h ^= quint64(size);
    h ^= h >> 33;
    h *= P2;
    h ^= h >> 29;
    return h;
}

PackStamp PackStamp::of(const QString& path) {
    PackStamp stamp;
    const Stat s = lstatOf(path);
    if (!s.ok || !S_ISREG(s.info.st_mode))
        return stamp;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return stamp;
    // A fixed buffer: memory does not grow with the pack. Chunks of it are hashed in turn, each
    // chunk's hash seeding the next.
    constexpr qint64 Chunk = 1 << 20;
    std::vector<char> buffer(static_cast<size_t>(Chunk));
    quint64 hash = 0;
    qint64 total = 0;
    for (;;) {
        const qint64 n = file.read(buffer.data(), Chunk);
        if (n < 0)
            return stamp;
        if (n == 0)
            break;
        // The seed chain makes the result depend on where chunks end: another Chunk size changes
        // the hash of larger packs, which are then unpacked again.
        hash = contentHash(buffer.data(), n, hash);
        total += n;
    }
    // Set only after a complete read, so each early return leaves size at -1, which rememberPack()
    // and pageIntact() reject.
    stamp.size = total;
    stamp.mtimeNs = mtimeOf(s.info);
    stamp.hash = hash;
    return stamp;
}

// Page contents are not read; the inode tells apart a file renamed over the page even when size
// and time agree.
PageStamp PageStamp::of(const QString& path) {
    PageStamp stamp;
    const Stat s = lstatOf(path);
    if (s.ok && S_ISREG(s.info.st_mode)) {
        stamp.size = s.info.st_size;
        stamp.mtimeNs = mtimeOf(s.info);
        stamp.inode = quint64(s.info.st_ino);
    }
    return stamp;
}

UnpackCache::UnpackCache(QString unpackFolder)
    : m_folder(std::move(unpackFolder)) {}

QString UnpackCache::indexPath() const {
    // ':' is refused in page names, so no page can take this folder's place (and a name that
    // starts with it would be a Qt resource path).
    return QDir(m_folder).filePath(QStringLiteral("cache:index/packs"));
}

void UnpackCache::load() {
    m_last.clear();
    const QString path = indexPath();
    core::FileReplacer::removeLeftovers(QFileInfo(path).path(), {QFileInfo(path).fileName()});
    const Stat s = lstatOf(path);
    if (!s.ok || !S_ISREG(s.info.st_mode) || s.info.st_size > MaxIndexBytes)
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QList<QByteArray> lines = file.read(MaxIndexBytes).split('\n');
    // The first line must match exactly, so a changed line format needs a new Header to make older
    // indexes count as empty.
    if (lines.value(0) != Header)
        return;
    // Points into read at the pack that the following F lines belong to; it stays valid because
    // only the next P line inserts there, and that line sets it anew.
    Entry* entry = nullptr;
    QHash<QString, Entry> read;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> f = lines[i].split(' ');
        // Names are percent-encoded, so a space in one cannot add a field; the empty piece after
        // the last newline is skipped here too.
        if (f.size() != 5)
            continue;
        bool ok[3] = {};
        const QString name = QString::fromUtf8(QByteArray::fromPercentEncoding(f[4]));
        if (f[0] == "P") {
            PackStamp stamp{f[1].toLongLong(&ok[0]), f[2].toLongLong(&ok[1]),
                            f[3].toULongLong(&ok[2], 16)};
            // A damaged P line clears entry, so its pages are dropped instead of joining the
            // previous pack.
            entry = ok[0] && ok[1] && ok[2] ? &read[name] : nullptr;
            if (entry)
                entry->stamp = stamp;
        } else if (f[0] == "F" && entry) {
            const PageStamp stamp{f[1].toLongLong(&ok[0]), f[2].toLongLong(&ok[1]),
                                  f[3].toULongLong(&ok[2])};
            if (ok[0] && ok[1] && ok[2])
                entry->pages.insert(name, stamp);
        }
    }
    m_last = std::move(read);
}

bool UnpackCache::save() const {
    const QString folder = QDir(m_folder).filePath(QStringLiteral("cache:index"));
    // The result is ignored because the folder usually exists already; the check below decides,
    // and also refuses a link.
    QDir().mkdir(folder);
    const Stat s = lstatOf(folder);
    if (!s.ok || !S_ISDIR(s.info.st_mode))
        return false;
    QByteArray text = QByteArray(Header) + '\n';
    for (auto pack = m_now.cbegin(); pack != m_now.cend(); ++pack) {
        const PackStamp& p = pack->stamp;
        // Field order and number bases must match load(): the pack hash is hexadecimal, the inode
        // decimal.
        text += "P " + QByteArray::number(p.size) + ' ' + QByteArray::number(p.mtimeNs) + ' ' +
                QByteArray::number(p.hash, 16) + ' ' + QUrl::toPercentEncoding(pack.key()) + '\n';
        for (auto page = pack->pages.cbegin(); page != pack->pages.cend(); ++page)
            text += "F " + QByteArray::number(page->size) + ' ' +
                    QByteArray::number(page->mtimeNs) + ' ' + QByteArray::number(page->inode) +
                    ' ' + QUrl::toPercentEncoding(page.key()) + '\n';
    }
    core::FileReplacer file(indexPath());
    file.setSynced(false); // a cache: lost in a crash, it is only made again
    // A short write stops the chain before commit().
    return file.open() && file.device().write(text) == text.size() && file.commit();
}

bool UnpackCache::pageIntact(const QString& pack, const PackStamp& stamp,
                             const QString& page) const {
    const auto entry = m_last.constFind(pack);
    if (entry == m_last.cend() || entry->stamp != stamp || stamp.size < 0)
        return false;
    const auto recorded = entry->pages.constFind(page);
    // A missing page file stamps as -1, so without the size test a recorded -1 would match it.
    return recorded != entry->pages.cend() && recorded->size >= 0 &&
           *recorded == PageStamp::of(QDir(m_folder).filePath(page));
}

void UnpackCache::rememberPack(const QString& pack, const PackStamp& stamp) {
    if (stamp.size >= 0)
        m_now[pack].stamp = stamp;
}

void UnpackCache::rememberPage(const QString& pack, const QString& page) {
    const auto entry = m_now.find(pack);
    if (entry == m_now.end())
        return;
    // Taken from the disk now, so the call must follow the commit of the page.
    const PageStamp stamp = PageStamp::of(QDir(m_folder).filePath(page));
    if (stamp.size >= 0)
        entry->pages.insert(page, stamp);
}

} // namespace library
