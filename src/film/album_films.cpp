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

Film newestFilm(const FilmPaths& paths, QSize largest) {
    Film newer = Film::read(paths.pending, largest);
    if (newer.isValid() && newer.frameCount() > 0)
        return newer;
    return Film::read(paths.film, largest);
}

namespace {

// What the colouring a newer film holds ends on, and whether it got anywhere: past the album's
// page when the film went on from it (the last frame that shows it), else past its first frame.
struct Colouring {
    QImage last;
    bool changed = false;
};

void keepFilm(const QString& newer, const QString& film) {
    std::rename(QFile::encodeName(newer).constData(), QFile::encodeName(film).constData());
}

Colouring colouringOf(const Film& film, const QImage& page) {
    Colouring c;
    QImage state, first;
    bool fromPage = false, changedSincePage = false;
    for (int i = 0; i < film.frameCount(); ++i) {
        if (!film.apply(i, state))
            return {};
        if (i == 0)
            first = state.copy();
        if (!page.isNull() && state == page)
            fromPage = true, changedSincePage = false;
        else
            changedSincePage = true;
    }
    c.changed = fromPage ? changedSincePage : state != first;
    c.last = std::move(state);
    return c;
}

} // namespace

int recoverAlbum(const library::Album& album, qint64 now, QSize screen) {
    const QDir folder(album.folder());
    int kept = 0;
    for (const QString& name :
         folder.entryList({QStringLiteral("page-*.film-new")}, QDir::Files | QDir::NoSymLinks)) {
        const QString newer = folder.filePath(name);
        // The page this film is named for; its size bounds the frames before any is made.
        const QString pageFile = name.chopped(QStringLiteral(".film-new").size()) + ".png";
        const QString pagePath = folder.filePath(pageFile);
        const QSize stored = library::Album::storedSize(pagePath);
        const Film film = Film::read(newer, largestFrame(stored, screen));
        if (!film.isValid() || film.frameCount() == 0 || film.tooLarge())
            continue; // nothing in it to keep, or not this page's; the page stays as it is
        if (library::Album::newerFilmFileFor(library::Album::fileNameFor(film.header().key)) !=
            name)
            continue; // not the film of the page its name says
        const QImage page = stored.isEmpty() ? QImage() : library::Album::open(pagePath, QSize());
        const Colouring colouring = colouringOf(film, page);
        if (colouring.last.isNull())
            continue;
        cutTail(newer, film.wholeBytes());
        if (!colouring.changed) {
            // Coloured and undone, or cut back to where it started: nothing to keep. Back on the
            // album's page, the film is the page's own film now.
            if (page.isNull() || colouring.last != page)
                QFile::remove(newer);
            else
                keepFilm(newer, folder.filePath(library::Album::filmFileFor(pageFile)));
            continue;
        }
        // A disk that refuses the page leaves the newer film for the next start.
        if (!album.keep(colouring.last, film.header().key, film.header().caption, now))
            continue;
        ++kept;
        keepFilm(newer, folder.filePath(library::Album::filmFileFor(pageFile)));
    }
    return kept;
}

} // namespace film
