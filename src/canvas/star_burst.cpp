/*
 * Animates a burst of small stars over a rectangle and leaves the painting to its caller. start()
 * stores the area and draws random stars as shares of its size; the animation then takes
 * m_progress from 0 to 1 and reports bounds() through changed() as it goes. paintAt() works out
 * each star from those shares and the progress alone, so it can show any moment of the burst.
 */
#include "canvas/star_burst.h"

#include "core/random_source.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <numbers>

namespace canvas {

namespace {

// Warm and bright, each with a dark rim so a star shows on a yellow page too.
const QColor Colours[] = {QColor(255, 214, 0),  QColor(255, 150, 0),  QColor(255, 90, 140),
                          QColor(80, 200, 255), QColor(140, 230, 70), QColor(255, 240, 120)};

// Ten corners 36 degrees apart, alternately on the outer and the inner radius; the first points
// up, because y grows downward.
QPainterPath starPath(double outer) {
    QPainterPath path;
    const double inner = outer * 0.45;
    for (int k = 0; k < 10; ++k) {
        const double r = k % 2 ? inner : outer;
        const double a = -std::numbers::pi / 2 + k * std::numbers::pi / 5;
        const QPointF p(r * std::cos(a), r * std::sin(a));
        k ? path.lineTo(p) : path.moveTo(p);
    }
    path.closeSubpath();
    return path;
}

// Fast at first, slow at the end: half the time gives 1 - 0.125 = 0.875 of the way.
double easeOut(double t) {
    return 1 - (1 - t) * (1 - t) * (1 - t);
}

} // namespace

StarBurst::StarBurst(QObject* parent)
    : QObject(parent) {
    m_animation.setDuration(DurationMs);
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_progress = value.toDouble();
        emit changed(bounds());
    });
    connect(&m_animation, &QVariantAnimation::finished, this, [this] {
        // At 1 paintAt() draws nothing, so the repaint asked for next shows no stars.
        m_progress = 1;
        emit changed(bounds());
        emit finished();
    });
}

void StarBurst::start(const QRectF& area) {
    // Stopping midway emits no finished(), so a replaced burst does not report its end.
    m_animation.stop();
    // Comes before m_area changes, since bounds() reads it.
    if (!m_area.isNull())
        emit changed(bounds()); // the last burst's stars go
    m_area = area;
    core::RandomSource& random = core::RandomSource::instance();
    random.reseedFromClock();
    m_stars.clear();
    for (int i = 0; i < StarCount; ++i) {
        // Evenly round the circle, each a little off its place, some near and some far.
        const double angle = (i + random.unit() * 0.8) * 2 * std::numbers::pi / StarCount;
        const double reach = 0.35 + 0.6 * random.unit();
        m_stars.push_back({QPointF(std::cos(angle) * reach, std::sin(angle) * reach),
                           0.035 + 0.04 * random.unit(), (random.unit() - 0.5) * 1.5,
                           Colours[random.below(int(std::size(Colours)))]});
    }
    m_progress = 0;
    m_animation.start();
}

void StarBurst::paintAt(QPainter& painter, double progress) const {
    if (m_area.isEmpty() || progress < 0 || progress >= 1)
        return;
    const double flight = easeOut(progress);
    // Grows quickly, then shrinks a little; fades out over the last 40 %.
    const double grow = std::min(progress / 0.25, 1.0) * (1 - 0.3 * progress);
    // Full up to progress 0.6; at 0.8 it is 0.2 / 0.4 = 0.5.
    const double fade = std::clamp((1 - progress) / 0.4, 0.0, 1.0);
    const double side = std::min(m_area.width(), m_area.height());
    const QPointF centre = m_area.center();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(painter.opacity() * fade);
    for (const Star& star : m_stars) {
        const double radius = star.size * side * grow;
        if (radius < 0.5)
            continue;
        painter.save();
        // Width and height scale separately, so on a wide page the stars spread in an ellipse.
        painter.translate(centre + QPointF(star.direction.x() * m_area.width() / 2,
                                           star.direction.y() * m_area.height() / 2) *
                                       flight);
        painter.rotate(star.turns * 360 * flight);
        painter.setPen(QPen(star.colour.darker(170), std::max(1.0, radius * 0.12)));
        painter.setBrush(star.colour);
        painter.drawPath(starPath(radius));
        painter.restore();
    }
    painter.restore();
}

QRect StarBurst::bounds() const {
    if (m_area.isEmpty())
        return {};
    // The farthest a star reaches, and its largest size with its rim.
    const double margin = 0.09 * std::min(m_area.width(), m_area.height());
    // A radius peaks at progress 0.25, at 0.075 * 0.925 = 0.069 of the short side, which leaves
    // the rim room within 0.09. Rounding goes outward to whole pixels.
    return m_area.adjusted(-margin, -margin, margin, margin).toAlignedRect();
}

} // namespace canvas
