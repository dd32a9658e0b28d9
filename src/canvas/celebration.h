#pragma once
// When a finished page is celebrated: at the change that leaves no closed white area larger
// than a fingertip on it (WhiteAreas), and once a page. The page that opens already finished (a
// kept page of the album, a white sheet) is not celebrated for opening; a new page (opened,
// cleared) starts again.
#include "canvas/white_areas.h"

#include <QImage>

namespace canvas {

class Celebration {
public:
    // A new page is on show. `fingertip` is in its pixels (fingertipOnPage).
    void pageOpened(const QImage& page, int fingertip);
    // The page on show changed (a press, "Назад", "Вперед", "Повернуть"); true when this change
    // finished it and it has not been celebrated yet.
    bool pageChanged(const QImage& page);

    bool finished() const { return m_finished; }
    bool celebrated() const { return m_celebrated; }

private:
    WhiteAreas m_areas;
    int m_fingertip = FingertipOnScreen;
    bool m_finished = false;
    bool m_celebrated = false;
};

} // namespace canvas
