#pragma once
// Small pictures of the pages for the catalogue, kept in the user's cache folder under the hash
// of the page file's content: a page made once is never made again, whichever pack or folder it
// comes from, and a changed page gets a new one. Safe to call from several threads at once.
#include <QImage>
#include <QString>

namespace library {

class ThumbnailCache {
public:
    // The cached pictures are a few kilobytes; anything larger is not ours and is made anew.
    static constexpr qint64 MaxCachedBytes = 4LL * 1024 * 1024;

    explicit ThumbnailCache(QString folder)
        : m_folder(std::move(folder)) {}

    enum class Source { None, Cache, Made };
    struct Result {
        QImage image; // null for a missing or undecodable page
        Source source = Source::None;
    };

    // The page file's picture fitted inside a square of side pixels, on white; from the cache when
    // there, else made and stored (a cache that cannot be written only costs the next start the
    // making again).
    Result thumbnail(const QString& pageFile, int side) const;

    // The picture fitted inside side x side, on white, keeping its proportions.
    static QImage make(const QImage& page, int side);

    // The name of the cached picture of content at that side.
    static QString cacheName(const QByteArray& content, int side);

private:
    QString m_folder;
};

} // namespace library
