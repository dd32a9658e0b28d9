#pragma once
// Shows the child where a fill found a hole in an outline: a ring around each hole blinks a few
// times over the page. Drawn on the drawing area's overlay only; the page never keeps it.
#include <QObject>
#include <QRect>
#include <QTimer>
#include <functional>
#include <vector>

class QPainter;

namespace app {

class GapBlink : public QObject {
    Q_OBJECT
public:
    static constexpr int Flashes = 3;
    static constexpr int PhaseMs = 220; // on, off, on, off, ...

    // `repaint` redraws a part of the drawing area.
    explicit GapBlink(std::function<void(QRect)> repaint, QObject* parent = nullptr);

    // Starts blinking around these holes (page coordinates), replacing any earlier ones.
    void start(const std::vector<QRect>& holes);
    void stop();
    bool showing() const { return m_phase % 2 == 1; }
    const std::vector<QRect>& holes() const { return m_holes; }
    void paint(QPainter& painter) const;

private:
    void step();
    QRect area() const;
    static QRect ring(const QRect& hole);

    std::function<void(QRect)> m_repaint;
    std::vector<QRect> m_holes;
    QTimer m_timer;
    int m_phase = 0; // odd phases show the rings; 0 when idle
};

} // namespace app
