#pragma once
// The file side of one page's film, on the recording thread. Two files: the film as it was when
// the page was last kept in the album, and beside it the film of a colouring not yet kept (the
// kept frames and every change since), appended to as the child colours. Keeping the page renames
// the newer film over the kept one; leaving without keeping removes it; a killed program leaves it
// for the next start to keep (see recoverAlbum).
//
// Writes never go through a link: a new file is written whole beside its name and renamed over
// it, appends go to a descriptor opened without following links and checked to be a regular
// file. A failed append is cut off again, so the film always ends on a whole frame.
#include "film/film.h"

#include <optional>

namespace film {

struct FilmPaths {
    QString film;    // the kept film
    QString pending; // the film of a colouring not yet kept
};

// Cuts a film file back to its whole frames (what a crash left after them goes); never through a
// link.
void cutTail(const QString& path, qint64 wholeBytes);

class FilmWriter {
public:
    FilmWriter(FilmPaths paths, FilmHeader header, qint64 maxBytes = MaxBytes, int level = 6);
    ~FilmWriter();
    FilmWriter(const FilmWriter&) = delete;
    FilmWriter& operator=(const FilmWriter&) = delete;

    // The page the film starts from. Continuing, the newest film of the page goes on (a frame
    // added if the page differs from the film's last page); else, or when that film is missing,
    // damaged, another page's or of frames larger than the page and the screen (largestFrame), a
    // new film starts with this page. Nothing is written before the first change.
    void start(const QImage& page, qint64 time, bool continuing, QSize screen = QSize());
    // A change: the tiles (ascending) that may differ, read from the page (of the film's size).
    // The page is let go as soon as they are read, before the frame is packed and written.
    void add(qint64 time, const std::vector<int>& tiles, QImage page);
    // A change given as the whole page (a new size, or no tiles known).
    void addPage(qint64 time, QImage page);

    // The page was kept: the newer film becomes the kept one.
    bool commit();
    // The colouring since the page was last kept is let go: the newer film is removed, and the
    // film ends.
    void abandon();

    // No more frames: the film passed the bound even after thinning, a write failed, or the
    // colouring was let go.
    bool isStopped() const { return m_stopped; }
    // The newest film of the page as it stands, frames not yet written included.
    QByteArray newestFilm() const;

private:
    void append(const QByteArray& frame);
    bool replaceWith(QByteArray bytes);
    void closeFile();
    // The open film's bytes, read back whole.
    std::optional<QByteArray> readBack() const;

    FilmPaths m_paths;
    FilmHeader m_header;
    qint64 m_max;
    int m_level;
    QImage m_state;    // the page after the last frame
    QByteArray m_base; // what the newer film starts with: the kept film, or the header
    QByteArray m_held; // frames made but not yet written (the first, until the first change)
    int m_fd = -1;     // the newer film, open for appending
    qint64 m_size = 0;
    bool m_stopped = false;
};

} // namespace film
