#include "app/gap_blink.h"

#include <QPainter>
#include <cmath>
#include <numbers>

namespace app {

GapBlink::GapBlink(std::function<void(QRect)> repaint, QObject* parent)
    : QObject(parent)
    , m_repaint(std::move(repaint)) {
    m_timer.setInterval(FrameMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { step(); });
}

void GapBlink::start(const std::vector<QRect>& holes, QSize page) {
    stop();
    if (holes.empty())
        return;
    m_holes = holes;
    m_shorterSide = std::min(page.width(), page.height());
    m_swell = 0;
    m_clock.start();
    m_timer.start();
    m_repaint(area());
}

void GapBlink::stop() {
    const bool wasShowing = showing();
    m_timer.stop();
    if (wasShowing)
        m_repaint(area());
    m_holes.clear();
}

void GapBlink::step() {
    // By the clock, not by the frames: on a busy machine the pulse drops frames, not time.
    const qint64 elapsed = m_clock.elapsed();
    if (elapsed >= DurationMs) {
        stop();
        return;
    }
    m_swell = std::abs(std::sin(std::numbers::pi * Pulses * double(elapsed) / DurationMs));
    m_repaint(area());
}

QRect GapBlink::ring(const QRect& hole) const {
    const int across = std::max(int(std::lround(RingShare * m_shorterSide)),
                                std::max(hole.width(), hole.height()) + 4 * lineWidth());
    const int radius = (across + 1) / 2;
    return QRect(hole.center() - QPoint(radius, radius), QSize(2 * radius + 1, 2 * radius + 1));
}

int GapBlink::lineWidth() const {
    return std::max(5, int(std::lround(RingShare * m_shorterSide / 8)));
}

QRect GapBlink::area() const {
    QRect all;
    const int grow = int(std::ceil(ringOutset()));
    for (const QRect& hole : m_holes)
        all |= ring(hole).adjusted(-grow, -grow, grow, grow);
    return all;
}

double GapBlink::ringOutset() const {
    // The largest swell of the ring's radius, and the line with its halo on the outside.
    return Swell * RingShare * m_shorterSide / 2 + lineWidth() + 4;
}

void GapBlink::paint(QPainter& painter) const {
    if (!showing())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true); // the overlay only, never the page
    painter.setBrush(Qt::NoBrush);
    const double grow = m_swell * Swell * RingShare * m_shorterSide / 2;
    const int line = lineWidth();
    for (const QRect& hole : m_holes) {
        const QRectF circle = QRectF(ring(hole)).adjusted(-grow, -grow, grow, grow);
        // A white halo keeps the ring bright over any colour the child has painted, red too.
        painter.setPen(QPen(Qt::white, line + 4));
        painter.drawEllipse(circle);
        painter.setPen(QPen(QColor(235, 0, 50), line));
        painter.drawEllipse(circle);
    }
    painter.restore();
}

} // namespace app
