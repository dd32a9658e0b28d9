#pragma once
// The films beside the pages of "Мой альбом": the page "page-X.png" has its film in "page-X.film"
// and, while a colouring of it is not yet kept, the newer film in "page-X.film-new".
#include "film/film_writer.h"
#include "library/album.h"

namespace film {

FilmPaths filmPaths(const QString& albumFolder, const QString& key);

// The newest film of the page, read with frames up to largest (largestFrame): the unkept one when
// it is whole enough to show (a header and a frame), else the kept one. A film that is missing or
// damaged beyond its header gives a film that is not valid; the page itself is untouched by any
// of it.
Film newestFilm(const FilmPaths& paths, QSize largest = QSize());

// At a start: the colourings a killed program had not kept (their newer films) are kept now from
// their films' last pages, and their films become the kept ones. A newer film whose last page is
// already the kept page just becomes the kept film; one that never got past the page it started
// from (its first frame, or the album's page it went on from) goes, and the album's page stays.
// A frame larger than both the album's page and the screen (largestFrame) is not that page's:
// the film is left as it is and the page too. Returns how many pages were kept.
int recoverAlbum(const library::Album& album, qint64 now = library::Album::currentTime(),
                 QSize screen = QSize());

} // namespace film
