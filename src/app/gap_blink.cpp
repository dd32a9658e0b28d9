#include "app/gap_blink.h"

#include <QPainter>

namespace app {

GapBlink::GapBlink(std::function<void(QRect)> repaint, QObject* parent)
    : QObject(parent)
    , m_repaint(std::move(repaint)) {
    m_timer.setInterval(PhaseMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { step(); });
}

void GapBlink::start(const std::vector<QRect>& holes) {
    stop();
    if (holes.empty())
        return;
    m_holes = holes;
    m_phase = 1;
    m_repaint(area());
    m_timer.start();
}

void GapBlink::stop() {
    m_timer.stop();
    if (m_phase != 0)
        m_repaint(area());
    m_phase = 0;
    m_holes.clear();
}

void GapBlink::step() {
    if (++m_phase >= 2 * Flashes) {
        stop();
        return;
    }
    m_repaint(area());
}

// A circle around the hole, large enough to be seen on a big page.
QRect GapBlink::ring(const QRect& hole) {
    const int radius = std::max(hole.width(), hole.height()) / 2 + 14;
    return QRect(hole.center() - QPoint(radius, radius), QSize(2 * radius + 1, 2 * radius + 1));
}

QRect GapBlink::area() const {
    QRect all;
    for (const QRect& hole : m_holes)
        all |= ring(hole).adjusted(-4, -4, 4, 4);
    return all;
}

void GapBlink::paint(QPainter& painter) const {
    if (!showing())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true); // the overlay only, never the page
    for (const QRect& hole : m_holes) {
        painter.setBrush(QColor(255, 230, 0, 90));
        painter.setPen(QPen(QColor(230, 0, 40), 5));
        painter.drawEllipse(ring(hole));
    }
    painter.restore();
}

} // namespace app
