#pragma once
// What the last start unpacked, so this start writes only what changed. The unpack folder is a
// cache made anew from the packs: a pack of the same size, modification time and content hash
// as last time keeps the pages it wrote then, as long as each page file is still the file it
// wrote (same size, time and inode, a regular file). The index lives in a subfolder whose name
// no page name can take.
#include <QHash>
#include <QString>

namespace library {

// A pack as it is on disk now.
struct PackStamp {
    qint64 size = -1;
    qint64 mtimeNs = 0;
    quint64 hash = 0;
    bool operator==(const PackStamp&) const = default;

    // Reads the whole file through a fixed buffer; size -1 when it cannot be read.
    static PackStamp of(const QString& path);
};

// A page file as it is on disk now.
struct PageStamp {
    qint64 size = -1;
    qint64 mtimeNs = 0;
    quint64 inode = 0;
    bool operator==(const PageStamp&) const = default;

    // Size -1 unless path is a regular file (a link is not followed).
    static PageStamp of(const QString& path);
};

// A 64-bit hash of bytes, fast enough to run over every pack at every start.
quint64 contentHash(const char* data, qint64 size, quint64 seed);

class UnpackCache {
public:
    explicit UnpackCache(QString unpackFolder);

    // Reads the index of the last start; none, or one that does not read, is an empty index.
    void load();
    // Writes the index of this start: the packs and pages passed to remember...().
    bool save() const;

    // Whether the page file of `page` is the one `pack`, unchanged since, wrote last time.
    bool pageIntact(const QString& pack, const PackStamp& stamp, const QString& page) const;
    void rememberPack(const QString& pack, const PackStamp& stamp);
    // Takes the page file's stamp as it is now.
    void rememberPage(const QString& pack, const QString& page);

    QString indexPath() const;
    static constexpr qint64 MaxIndexBytes = 16 << 20;

private:
    struct Entry {
        PackStamp stamp;
        QHash<QString, PageStamp> pages;
    };
    QString m_folder;
    QHash<QString, Entry> m_last, m_now;
};

} // namespace library
