/*
 * Moves a film's page one frame at a time and works out when its frames show. The player keeps one
 * page in step with a position, applying frames to go forward and reverting them to go back.
 * Separately, playTimes turns recorded times into showing times, and pictureFrames samples those
 * at a fixed rate.
 */
#include "film/film_player.h"

#include <algorithm>
#include <cmath>

namespace film {

FilmPlayer::FilmPlayer(Film film)
    : m_film(std::move(film))
    , m_playable(m_film.frameCount()) {}

bool FilmPlayer::forwardTo(int frame) {
    while (m_position < frame) {
        if (!m_film.apply(m_position + 1, m_page)) {
            // The frame that failed becomes the new count, so later seeks clamp to the one before
            // it.
            m_playable = m_position + 1;
            return false;
        }
        ++m_position;
    }
    return true;
}

bool FilmPlayer::seek(int frame) {
    if (m_playable == 0)
        return false;
    frame = std::clamp(frame, 0, m_playable - 1);
    if (frame >= m_position)
        return forwardTo(frame);
    while (m_position > frame) {
        if (!m_film.revert(m_position, m_page)) {
            // Across a change of size there is no way back but from the start.
            m_page = QImage();
            // At -1, forwardTo begins again with frame 0 on a null page.
            m_position = -1;
            return forwardTo(frame);
        }
        --m_position;
    }
    return true;
}

std::vector<qint64> playTimes(const Film& film) {
    std::vector<qint64> times;
    times.reserve(size_t(film.frameCount()));
    for (int i = 0; i < film.frameCount(); ++i) {
        const qint64 gap = i == 0 ? 0 : film.frame(i).time - film.frame(i - 1).time;
        // Recorded times 0, 200, 5200, 5100 give 0, 200, 700, 700.
        times.push_back((i == 0 ? 0 : times.back()) + std::clamp<qint64>(gap, 0, LongestGap));
    }
    return times;
}

std::vector<int> pictureFrames(const std::vector<qint64>& times, int fps, int seconds) {
    if (times.empty() || fps <= 0)
        return {};
    const qint64 length = times.back();
    // At least 3000 ms, so the divisor below stays positive however small `seconds` is.
    const qint64 limit = std::max<qint64>(qint64(seconds) * 1000, EndHold + 1000);
    // Film time per real time: 1, or more where the film must be made faster to fit.
    const double speed = length + EndHold <= limit ? 1.0 : double(length) / double(limit - EndHold);
    // With length 58000 and 30 seconds, speed is 58000 / 28000, about 2.07, and total is 30000:
    // 900 pictures at 30 fps.
    const qint64 total = std::min(length + EndHold, limit);
    const int pictures = std::max(1, int(std::llround(double(total) * fps / 1000.0)));
    std::vector<int> frames(static_cast<size_t>(pictures));
    size_t frame = 0;
    for (int k = 0; k < pictures; ++k) {
        const double at = double(k) * 1000.0 / fps * speed;
        while (frame + 1 < times.size() && double(times[frame + 1]) <= at)
            ++frame;
        frames[size_t(k)] = int(frame);
    }
    frames.back() = int(times.size()) - 1;
    return frames;
}

} // namespace film
