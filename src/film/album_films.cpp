#include "film/album_films.h"

#include <QDir>
#include <QFile>
#include <cstdio>

namespace film {

FilmPaths filmPaths(const QString& albumFolder, const QString& key) {
    const QString page = library::Album::fileNameFor(key);
    const QDir folder(albumFolder);
    return {folder.filePath(library::Album::filmFileFor(page)),
            folder.filePath(library::Album::newerFilmFileFor(page))};
}

Film newestFilm(const FilmPaths& paths) {
    Film newer = Film::read(paths.pending);
    if (newer.isValid() && newer.frameCount() > 0)
        return newer;
    return Film::read(paths.film);
}

int recoverAlbum(const library::Album& album, qint64 now) {
    const QDir folder(album.folder());
    int kept = 0;
    for (const QString& name :
         folder.entryList({QStringLiteral("page-*.film-new")}, QDir::Files | QDir::NoSymLinks)) {
        const QString newer = folder.filePath(name);
        const Film film = Film::read(newer);
        if (!film.isValid() || film.frameCount() == 0)
            continue; // nothing in it to keep; the page's next colouring replaces it
        const QString pageFile = library::Album::fileNameFor(film.header().key);
        if (library::Album::newerFilmFileFor(pageFile) != name)
            continue; // not the film of the page its name says
        const QImage last = film.stateAfter(film.frameCount() - 1);
        if (last.isNull())
            continue;
        cutTail(newer, film.wholeBytes());
        const QString pagePath = folder.filePath(pageFile);
        const QImage page =
            QFile::exists(pagePath) ? library::Album::open(pagePath, QSize()) : QImage();
        const bool changed = page.isNull() ? last != film.stateAfter(0) : last != page;
        if (!changed && page.isNull()) {
            QFile::remove(newer); // coloured and undone: there is no page to keep
            continue;
        }
        // A disk that refuses the page leaves the newer film for the next start.
        if (changed && !album.keep(last, film.header().key, film.header().caption, now))
            continue;
        kept += changed ? 1 : 0;
        std::rename(
            QFile::encodeName(newer).constData(),
            QFile::encodeName(folder.filePath(library::Album::filmFileFor(pageFile))).constData());
    }
    return kept;
}

} // namespace film
