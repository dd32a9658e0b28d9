#include "canvas/celebration.h"

namespace canvas {

void Celebration::pageOpened(const QImage& page, int fingertip) {
    m_fingertip = fingertip;
    m_finished = !m_areas.anyLeft(page, m_fingertip);
    m_celebrated = false;
}

bool Celebration::pageChanged(const QImage& page) {
    const bool before = m_finished;
    m_finished = !m_areas.anyLeft(page, m_fingertip);
    if (!m_finished || before || m_celebrated)
        return false;
    m_celebrated = true;
    return true;
}

} // namespace canvas
