#pragma once
// The films beside the pages of "Мой альбом": the page "page-X.png" has its film in "page-X.film"
// and, while a colouring of it is not yet kept, the newer film in "page-X.film-new".
#include "film/film_writer.h"
#include "library/album.h"

namespace film {

FilmPaths filmPaths(const QString& albumFolder, const QString& key);

// The newest film of the page, read: the unkept one when it is whole enough to show (a header
// and a frame), else the kept one. A film that is missing or damaged beyond its header gives a
// film that is not valid; the page itself is untouched by any of it.
Film newestFilm(const FilmPaths& paths);

// At a start: the colourings a killed program had not kept (their newer films) are kept now from
// their films' last pages, and their films become the kept ones. A newer film whose last page is
// already the kept page just becomes the kept film; one that never left its first page goes.
// Returns how many pages were kept.
int recoverAlbum(const library::Album& album, qint64 now = library::Album::currentTime());

} // namespace film
