#pragma once
// The burst of stars over a finished page: for half a second stars fly out from the middle of
// the page, spinning, grow and fade away. It paints with a painter onto whatever overlay the
// window gives it, over the page and never into it; the window repaints where changed() says
// and calls paint() from its paint event.
#include <QColor>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QVariantAnimation>
#include <vector>

class QPainter;

namespace canvas {

class StarBurst : public QObject {
    Q_OBJECT
public:
    static constexpr int DurationMs = 500;
    static constexpr int StarCount = 28;

    explicit StarBurst(QObject* parent = nullptr);

    // A new burst over `area` (the page's place on the overlay), in place of one under way.
    // Its stars are drawn from the program's random source.
    void start(const QRectF& area);
    bool running() const { return m_animation.state() == QAbstractAnimation::Running; }
    double progress() const { return m_progress; }

    // The burst as it is now; nothing before a start or after its end.
    void paint(QPainter& painter) const { paintAt(painter, m_progress); }
    // The burst at a point of its half second (0 its start, 1 its end: nothing is left).
    void paintAt(QPainter& painter, double progress) const;
    // Where it paints, the whole of its flight.
    QRect bounds() const;

signals:
    void changed(QRect dirty); // repaint this part of the overlay
    void finished();

private:
    struct Star {
        QPointF direction; // where it flies, as a share of the area's half size
        double size;       // its outer radius at its largest, as a share of the area's short side
        double turns;      // how far it spins on the way
        QColor colour;
    };

    QRectF m_area;
    std::vector<Star> m_stars;
    double m_progress = 1;
    QVariantAnimation m_animation;
};

} // namespace canvas
