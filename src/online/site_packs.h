#pragma once
// The page packs the site offers (its /packs.json), read strictly: a field of the wrong kind, a
// name that is not a plain pack file name a parent can read, or an address that is not on the
// site's own host makes that pack absent from the list, never a path or a request of its own.
// And whether this computer has a pack already.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

namespace online {

struct SitePack {
    QString name;  // the file name it is stored under ("Животные.pak")
    QString title; // "Животные"
    int pages = 0;
    qint64 size = 0;
    QByteArray sha256; // 64 lower-case hexadecimal digits
    QUrl url;
    QList<QUrl> pictures; // small pictures of its first pages
};

// The largest pack the program takes: the pages of all packs together are unpacked up to 1 GB.
inline constexpr qint64 MaxSitePackBytes = 1024LL * 1024 * 1024;
// The list itself; the site's list of a hundred packs is about 40 KB.
inline constexpr qint64 MaxPackListBytes = 2 * 1024 * 1024;
inline constexpr int MaxPicturesPerPack = 4;
// The packs of a list that are shown (and their pictures fetched); the rest are left out. A
// family's site holds a few dozen.
inline constexpr int MaxSitePacks = 200;

namespace page {
inline const QString PackList = QStringLiteral("/packs.json");
}

// A name the pack may be stored under: a plain file name ending in ".pak", not hidden, that
// cannot reach outside the pack folder, and that reads as it is: no invisible or direction
// characters (U+202E would show "kap.txt" as "txt.pak"), no space but the plain one, none at
// its start, and something before ".pak".
bool isPackFileName(const QString& name);

// The packs of a /packs.json answer, addresses resolved against the site and only on its host,
// the first MaxSitePacks of them; nullopt when the answer is not such a list at all. Reading a
// list of megabytes takes a while: callers with a window do it on a worker thread.
std::optional<QList<SitePack>> parseSitePacks(const QByteArray& json, const QUrl& site);

// What this computer holds under a pack's name.
enum class PackHolding {
    Missing, // no pack of that name
    Same,    // the same name and the same bytes
    Other    // the same name, other bytes (an older or a newer pack)
};
// Looks for the pack's name in the folders the catalogue reads, in their order (the installed
// packs, then the parent's own, which takes the place of an installed pack of its name).
PackHolding packHolding(const SitePack& pack, const QStringList& folders);

} // namespace online
