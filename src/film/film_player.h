#pragma once
// Plays a film: the page after any frame, reached from the page on show by applying the frames in
// between forward, or by taking them back (a frame's XOR undoes itself), so moving the slider a
// little costs a little. And when each frame shows.
#include "film/film.h"

namespace film {

class FilmPlayer {
public:
    explicit FilmPlayer(Film film);

    const Film& film() const { return m_film; }
    // The frames that can be shown: all of them, or up to the first whose content turned out not
    // to decode (the film then ends before it).
    int frameCount() const { return m_playable; }
    int position() const { return m_position; } // -1 before the first frame is shown
    const QImage& image() const { return m_page; }

    // Shows the page after that frame (clamped to the frames there are). False if a frame on the
    // way does not decode: the player then shows the last frame that does.
    bool seek(int frame);

private:
    bool forwardTo(int frame);

    Film m_film;
    QImage m_page;
    int m_position = -1;
    int m_playable = 0;
};

// A gap in the colouring longer than this plays as this long.
constexpr qint64 LongestGap = 500;

// When each frame shows as the film plays at its own speed, in ms from the first frame: the real
// gaps between the changes, each shortened to at most LongestGap (a clock that went back counts
// as no gap).
std::vector<qint64> playTimes(const Film& film);

// The frame each picture of an exported film shows, `fps` pictures a second: the film at its own
// speed with the last page held for EndHold, all of it made faster where it would last longer
// than `seconds`. The last picture always shows the last frame.
constexpr qint64 EndHold = 2000;
std::vector<int> pictureFrames(const std::vector<qint64>& times, int fps, int seconds);

} // namespace film
