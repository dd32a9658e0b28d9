#pragma once
// "Мой альбом": the pages a child coloured, kept when another page takes their place, so no
// colouring is ever lost. One PNG file a page (the page's key names the file, so the same page
// again replaces its older copy), newest first, at most a limit of files.
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

namespace library {

struct AlbumEntry {
    QString file;    // the file's name in the album folder
    QString key;     // the page it was coloured from (Catalogue::pageKey)
    QString caption; // shown in the catalogue
    qint64 kept = 0; // when it was kept, ms since the epoch; the newest comes first
};

class Album {
public:
    static constexpr int Limit = 60;
    // An album file is a page of at most a screen's size; anything far larger is not ours.
    static constexpr qint64 MaxFileBytes = 64LL * 1024 * 1024;

    explicit Album(QString folder, int limit = Limit)
        : m_folder(std::move(folder))
        , m_limit(limit) {}

    const QString& folder() const { return m_folder; }

    // The file name of the page with that key.
    static QString fileNameFor(const QString& key);
    // Beside a page its film, and the newer film of a colouring not yet kept; they go with it.
    static QString filmFileFor(const QString& pageFile);
    static QString newerFilmFileFor(const QString& pageFile);
    // The wildcard every such name matches.
    static QString fileNamePattern();

    // Keeps page as the newest entry: written whole beside its old copy and renamed over it, so
    // a full disk or a read-only folder leaves the older file as it was. Then the oldest files
    // beyond the limit go. Returns false (nothing changed) when the page could not be written,
    // with a short Russian reason and the system's own text in reason and detail. The folder is
    // made if missing and used only as a real folder of the user's, never through a link.
    bool keep(const QImage& page, const QString& key, const QString& caption,
              qint64 now = currentTime(), QString* reason = nullptr,
              QString* detail = nullptr) const;

    // The entries, newest first; none when the folder is a link. Files that are not album pages (a
    // foreign name, no key, not a PNG, not a regular file, too large) are skipped.
    QList<AlbumEntry> list() const;

    // The page kept in the file at path, fitted to a drawing area of size area: as it was when it
    // has that size, else at the top left of a white page, reduced to fit if larger. Null when the
    // file does not decode.
    static QImage open(const QString& path, QSize area);
    // The size of the page kept in the file at path, read from its header alone; empty when the
    // file is not one the album can open.
    static QSize storedSize(const QString& path);

    static qint64 currentTime();

private:
    QString m_folder;
    int m_limit;
};

} // namespace library
