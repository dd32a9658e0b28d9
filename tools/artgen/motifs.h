#pragma once

// Small motifs shared by the textures and the stamps, each drawn around a centre point in the
// painter's current units, with the outline of the house style.

#include <QColor>
#include <QPainter>
#include <QPainterPath>

#include <cstdint>

namespace artgen {

// A fixed-seed random source (SplitMix64): the same seed gives the same pictures on every run
// and every machine.
class Rng {
public:
    explicit Rng(std::uint64_t seed)
        : m_state(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    std::uint64_t next();
    qreal unit() { return qreal(next() >> 11) * (1.0 / 9007199254740992.0); }
    qreal range(qreal from, qreal to) { return from + (to - from) * unit(); }
    int below(int n) { return int(next() % std::uint64_t(n)); }

private:
    std::uint64_t m_state;
};

QPainterPath heartPath(QPointF centre, qreal size);
// Petals round a centre: `round` petals are ellipses, otherwise pointed.
QPainterPath petalsPath(QPointF centre, qreal radius, int count, qreal petalWidth,
                        qreal startDegrees, bool round = true);
// A blob: a circle whose radius wanders by `wobble` (0..1) with a few smooth harmonics.
QPainterPath blobPath(QPointF centre, qreal radius, qreal wobble, Rng& rng);
// A leaf pointing up from its stalk end at (0, 0) in a frame `length` long; `lobes` 0 gives a
// smooth oval leaf, more gives an oak-like wavy edge; `width` is the half-width at its widest.
QPainterPath leafPath(qreal length, qreal width, int lobes, qreal tipSharpness = 1);
// A maple-like leaf of five pointed lobes round (0, 0), stalk pointing down.
QPainterPath mapleLeafPath(qreal radius);

void drawDaisy(QPainter& p, QPointF centre, qreal radius, int petals, const QColor& petal,
               const QColor& middle, qreal line, qreal turnDegrees = 0);
void drawLadybird(QPainter& p, QPointF centre, qreal radius, qreal turnDegrees, qreal line);
void drawBird(QPainter& p, QPointF centre, qreal size, const QColor& body, qreal line,
              bool facingLeft = false);
void drawBoat(QPainter& p, QPointF centre, qreal size, const QColor& hull, const QColor& sail,
              qreal line);
void drawFish(QPainter& p, QPointF centre, qreal size, const QColor& body, qreal line,
              bool facingLeft = false);
void drawCloud(QPainter& p, QPointF centre, qreal size, qreal line);
void drawCandy(QPainter& p, QPointF centre, qreal size, const QColor& wrap, const QColor& stripe,
               qreal turnDegrees, qreal line);
void drawLollipop(QPainter& p, QPointF centre, qreal size, const QColor& a, const QColor& b,
                  qreal turnDegrees, qreal line);
void drawDonut(QPainter& p, QPointF centre, qreal size, const QColor& icing, qreal line,
               std::uint64_t seed);
// A flat, outlined leaf with a middle vein, stalk end at `base`, pointing at `turnDegrees`
// (0 = up).
void drawLeaf(QPainter& p, QPointF base, qreal length, qreal turnDegrees, const QColor& colour,
              qreal line, int lobes = 0);

} // namespace artgen
