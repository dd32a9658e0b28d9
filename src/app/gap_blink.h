#pragma once
// Shows the child where a fill found a hole in an outline: a thick, bright ring around each hole
// pulses for about two seconds over the page, large enough to be seen from a child's distance.
// Only the rings are drawn, on the drawing area's overlay: the rest of the page stays in view
// and the page never keeps them.
#include <QElapsedTimer>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QTimer>
#include <functional>
#include <vector>

class QPainter;

namespace app {

class GapBlink : public QObject {
    Q_OBJECT
public:
    static constexpr int DurationMs = 2000;
    static constexpr int FrameMs = 40;
    static constexpr int Pulses = 3;
    // The smallest ring, across, as a share of the page's shorter side (a tenth: well over the
    // 6 % a child needs to see it from a few steps away); it swells by a third.
    static constexpr double RingShare = 0.10;
    static constexpr double Swell = 1.0 / 3;

    // `repaint` redraws a part of the drawing area.
    explicit GapBlink(std::function<void(QRect)> repaint, QObject* parent = nullptr);

    // Starts the rings around these holes of a page of that size (page coordinates), replacing
    // any earlier ones.
    void start(const std::vector<QRect>& holes, QSize page);
    void stop();
    bool showing() const { return m_timer.isActive(); }
    const std::vector<QRect>& holes() const { return m_holes; }
    // The ring around a hole at its smallest, and its line's width; it pulses outward from it.
    QRect ring(const QRect& hole) const;
    int lineWidth() const;
    double swell() const { return m_swell; } // 0 .. 1: how far the rings are swollen now
    // The part of the drawing area the rings may cover while they pulse.
    QRect area() const;
    void paint(QPainter& painter) const;

private:
    void step();
    double ringOutset() const;

    std::function<void(QRect)> m_repaint;
    std::vector<QRect> m_holes;
    int m_shorterSide = 0;
    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_swell = 0; // 0 .. 1, how far the pulse has swollen the rings
};

} // namespace app
