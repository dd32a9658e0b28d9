#pragma once
// Unpacks the page packs of the pack folder into the unpack folder and adds a pack node with its
// page nodes to the catalogue for each pack, then the own-pictures branch.
#include "library/unpack_cache.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

namespace library {

class Catalogue;
class PackReader;
struct PackRecord;

// The splash bar, as the start drives it.
struct SplashHooks {
    std::function<void(int)> raiseMaximum; // by the number of pack entries found
    std::function<void()> step;            // once per pack entry
};

struct UnpackReport {
    QStringList errors;      // Russian texts for the user: packs or pages that failed
    QStringList details;     // the system's own texts behind them, for the message's details
    QStringList unsafeNames; // stored names refused as file names (their pages open blank)
    int packs = 0;           // pack nodes added
    int pages = 0;           // page nodes added
    int written = 0;         // page files written
    int kept = 0;            // page files kept from the last start, their pack unchanged
};

class Unpacker {
public:
    // A page larger than this is refused unread: a small sparse pack can declare gigabytes.
    static constexpr qint64 MaxPageBytes = 64LL * 1024 * 1024;
    // All pages of one start together; the sample packs take about 14 MB.
    static constexpr qint64 MaxTotalBytes = 1024LL * 1024 * 1024;

    Unpacker(QString packFolder, QString unpackFolder);
    // Several pack folders are read in their order (the installed packs, then a parent's own).
    Unpacker(QStringList packFolders, QString unpackFolder);

    // The "*.pak" entries of the pack folders (any case of the extension, folders included),
    // each folder's sorted by name; a pack of a later folder takes the place of an earlier
    // folder's pack of the same name (any case).
    QStringList packEntries() const;

    // Unpacks every pack in entry order and adds its nodes to catalogue. Within one run the first
    // pack that holds a name wins; files from earlier runs are replaced, unless the same pack,
    // unchanged, wrote them and they are as it left them. A pack that cannot be opened is
    // reported and passed over. The unpack folder must exist.
    UnpackReport unpack(Catalogue& catalogue, const SplashHooks& hooks = {});

    // For tests: a smaller limit of all pages together.
    void setTotalLimit(qint64 bytes) { m_totalLimit = bytes; }

private:
    void unpackPack(const QString& path, Catalogue& catalogue, UnpackReport& report);
    QString refusedSize(const PackRecord& record, const QString& packPath) const;
    void removePage(const QString& name);
    bool writePage(PackReader& reader, const QString& name, QString& reason, QString& detail);

    QStringList m_packFolders;
    QString m_unpackFolder;
    QSet<QString> m_writtenThisRun;
    UnpackCache m_cache;
    qint64 m_bytesThisRun = 0;
    qint64 m_totalLimit = MaxTotalBytes;
};

} // namespace library
