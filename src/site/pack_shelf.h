#pragma once
// The page packs the site offers: those the owner put into the pack folder, read with the
// program's own pack reader, and the pack "От родителей" made from the parents' approved
// drawings. A pack is known by the SHA-256 of its bytes; a download or a picture is found by that
// hash in this list, so nothing a request carries ever becomes a path.
#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <mutex>
#include <optional>

class QIODevice;

namespace site {

class Store;

struct PackInfo {
    QString name;  // the file name the pack is saved under ("Животные.pak")
    QString title; // "Животные"
    int pages = 0;
    qint64 size = 0;
    QByteArray sha256;          // 64 lower-case hexadecimal digits
    QList<QByteArray> pictures; // PNG pictures of the first pages
};

class PackShelf {
public:
    static constexpr int Pictures = 4;
    static constexpr int PictureSide = 240;
    // A pack larger than this in the folder is not offered (it is not a page pack).
    static constexpr qint64 MaxPackBytes = 2LL * 1024 * 1024 * 1024;
    // The parents' pack holds the newest approved drawings, at most this many.
    static constexpr int ParentsPages = 100;
    static const QString ParentsTitle;

    explicit PackShelf(QString folder);

    // The packs of the folder in title order, then the parents' pack when it has pages. A pack
    // file is read again only when its size or time changed.
    QList<PackInfo> packs(Store& store);

    struct Download {
        QString name;
        QString path;     // a file of the folder, or
        QByteArray bytes; // the parents' pack
        qint64 size = 0;
        QDateTime modified; // of the file, to notice it changed since it was read
    };
    std::optional<Download> download(const QByteArray& sha256, Store& store);
    // A picture of the first pages, 1-based.
    std::optional<QByteArray> picture(const QByteArray& sha256, int index, Store& store);

    // Reads a pack: its pages counted and its first pages drawn small; the hash is the caller's.
    static PackInfo describe(QIODevice& pack, const QString& name);
    // The parents' pack from drawings given as (title, PNG page) in order: each page stored as a
    // BMP file under a name made safe and unique.
    static QByteArray parentsPack(const QList<std::pair<QString, QByteArray>>& drawings);

private:
    struct Entry {
        PackInfo info;
        QString path;
        QDateTime modified;
    };
    void refreshFolder();
    void refreshParents(Store& store);
    const PackInfo* find(const QByteArray& sha256) const;

    QString m_folder;
    std::mutex m_mutex;
    QHash<QString, Entry> m_files; // by path
    QList<qint64> m_parentIds;
    std::optional<PackInfo> m_parents;
    QByteArray m_parentBytes;
};

} // namespace site
