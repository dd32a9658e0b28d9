/*
 * Builds and paints small motifs such as flowers, animals, sweets and leaves, scaled by a size or
 * radius the caller gives. The path functions return bare outlines; the draw functions fill and
 * outline shapes on the caller's painter. Many of them move the origin to the motif's centre
 * between save and restore, so the caller's transform, clip and pen come back. Parts are layered
 * back to front, and details inside a body are clipped to it. Irregular shapes take their numbers
 * from a seeded generator and not from a global one.
 */
#include "motifs.h"

#include "style.h"

#include <QtMath>

#include <array>

namespace artgen {

namespace {

const QColor kWhite(252, 252, 250);

// Here y grows downwards, so degrees run clockwise on screen and -90 points up, unlike the angles
// of QPainterPath arcs.
QPointF polar(QPointF centre, qreal radius, qreal degrees) {
    const qreal a = qDegreesToRadians(degrees);
    return {centre.x() + radius * qCos(a), centre.y() + radius * qSin(a)};
}

// A closed path through the points, rounded with quadratic curves through the midpoints.
QPainterPath smoothClosed(const QList<QPointF>& points) {
    QPainterPath path;
    const int n = int(points.size());
    // The given points only pull the curve; it does not pass through them. For the square (0,0),
    // (4,0), (4,4), (0,4) it starts at (0,2) and bends towards (0,0) on its way to (2,0). The list
    // must not be empty, since the last point is read here.
    path.moveTo((points[n - 1] + points[0]) / 2);
    for (int i = 0; i < n; ++i)
        path.quadTo(points[i], (points[i] + points[(i + 1) % n]) / 2);
    path.closeSubpath();
    return path;
}

void drawDot(QPainter& p, QPointF centre, qreal radius, const QColor& colour) {
    // Callers use this between their own strokes and under a clip, so pen and brush are put back.
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(centre, radius, radius);
    p.restore();
}

} // namespace

// The SplitMix64 step: the state moves on by a fixed amount, wrapping at 64 bits, and the result
// is a scrambled copy of it. The sequence depends on nothing but the starting state, so changing a
// constant here changes the shapes drawn from a given seed.
std::uint64_t Rng::next() {
    std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

QPainterPath heartPath(QPointF c, qreal s) {
    // Maps a heart of width 1 to the picture. For s = 100 the sides are 50 from the centre, the
    // notch is 24 above it and the tip 48 below. The control points beside each side point lie
    // straight above and below it, so the curves join there without a corner.
    auto at = [&](qreal x, qreal y) { return QPointF(c.x() + x * s, c.y() + y * s); };
    QPainterPath path;
    path.moveTo(at(0, -0.24));
    path.cubicTo(at(-0.1, -0.46), at(-0.5, -0.5), at(-0.5, -0.14));
    path.cubicTo(at(-0.5, 0.14), at(-0.2, 0.28), at(0, 0.48));
    path.cubicTo(at(0.2, 0.28), at(0.5, 0.14), at(0.5, -0.14));
    path.cubicTo(at(0.5, -0.5), at(0.1, -0.46), at(0, -0.24));
    path.closeSubpath();
    return path;
}

QPainterPath petalsPath(QPointF centre, qreal radius, int count, qreal petalWidth,
                        qreal startDegrees, bool round) {
    QPainterPath all;
    // Petals overlap near the centre. The winding rule, set before simplified() merges them, keeps
    // those overlaps filled; the result is one outline around the whole flower, where drawDaisy
    // outlines each petal.
    all.setFillRule(Qt::WindingFill);
    for (int i = 0; i < count; ++i) {
        QPainterPath petal;
        if (round) {
            // Both kinds of petal are petalWidth across at the widest. In the pointed one below,
            // the control points sit a full petalWidth from the axis, but a quadratic curve goes
            // only half way towards its control point.
            petal.addEllipse(QPointF(radius * 0.55, 0), radius * 0.47, petalWidth / 2);
        } else {
            petal.moveTo(0, 0);
            petal.quadTo(radius * 0.5, petalWidth, radius, 0);
            petal.quadTo(radius * 0.5, -petalWidth, 0, 0);
            petal.closeSubpath();
        }
        // The petal is made along the x axis at the origin. QTransform applies the last call
        // first, so it is turned about the origin and only then moved to the centre.
        all.addPath(QTransform()
                        .translate(centre.x(), centre.y())
                        .rotate(startDegrees + i * 360.0 / count)
                        .map(petal));
    }
    return all.simplified();
}

QPainterPath blobPath(QPointF centre, qreal radius, qreal wobble, Rng& rng) {
    // Three random phases shape the blob; taking them moves the caller's generator on, so two
    // blobs from one generator differ.
    std::array<qreal, 3> phase{};
    for (qreal& f : phase)
        f = rng.range(0, 2 * M_PI);
    QList<QPointF> points;
    for (int i = 0; i < 36; ++i) {
        const qreal t = 2 * M_PI * i / 36;
        // The weights 0.5, 0.3 and 0.2 add up to 1, so the points stay within radius * (1 -
        // wobble) and radius * (1 + wobble): for 100 and 0.12, between 88 and 112. The waves
        // repeat a whole number of times per turn, so the end meets the start without a step.
        const qreal r =
            radius * (1 + wobble * (0.5 * qSin(2 * t + phase[0]) + 0.3 * qSin(3 * t + phase[1]) +
                                    0.2 * qSin(5 * t + phase[2])));
        points << QPointF(centre.x() + r * qCos(t), centre.y() + r * qSin(t));
    }
    return smoothClosed(points);
}

// The leaf stands on the origin and grows up to (0, -length). The width is measured from the
// midrib to one edge, so the leaf is up to twice as wide. A larger tipSharpness thins both ends.
QPainterPath leafPath(qreal length, qreal width, int lobes, qreal tipSharpness) {
    QList<QPointF> right;
    const int steps = 48;
    for (int i = 0; i <= steps; ++i) {
        const qreal t = qreal(i) / steps;
        // Widest a little below the middle, narrowing to the tip.
        qreal w = width * qPow(qSin(M_PI * qPow(t, 0.8)), tipSharpness);
        // Scales the edge between 0.7 and 1, giving as many bulges as lobes; with 0 the edge stays
        // smooth.
        if (lobes > 0)
            w *= 0.7 + 0.3 * qAbs(qSin(lobes * M_PI * t));
        right << QPointF(w, -t * length);
    }
    QPainterPath path;
    path.moveTo(right.first());
    for (const QPointF& pt : right)
        path.lineTo(pt);
    // The left edge is the right one mirrored and walked back from tip to base, which closes the
    // outline without crossing itself.
    for (auto it = right.crbegin(); it != right.crend(); ++it)
        path.lineTo(-it->x(), it->y());
    path.closeSubpath();
    return path;
}

QPainterPath mapleLeafPath(qreal radius) {
    struct Lobe {
        qreal degrees, length;
    };
    // Angles as in polar: one lobe straight up, two to the sides and two shorter ones lower down.
    // None points down, so the outline there falls back to about 0.3 of the radius.
    const Lobe lobes[] = {{-90, 1.0}, {-28, 0.9}, {-152, 0.9}, {28, 0.62}, {152, 0.62}};
    QList<QPointF> points;
    for (int i = 0; i < 180; ++i) {
        const qreal deg = i * 2.0;
        qreal r = 0.3;
        for (const Lobe& lobe : lobes) {
            // The high power makes each lobe narrow. Being even, it would also raise a second lobe
            // on the opposite side, which the test for a positive cosine prevents. At the top the
            // sum is 0.3 + 0.7 = 1, and the teeth stretch it to 1.07 times the radius.
            const qreal c = qCos(qDegreesToRadians(deg - lobe.degrees));
            if (c > 0)
                r += lobe.length * 0.7 * qPow(c, 14);
        }
        // Small teeth along the lobes.
        r *= 1 + 0.07 * qAbs(qSin(qDegreesToRadians(deg * 9)));
        points << polar(QPointF(0, 0), radius * r, deg);
    }
    QPainterPath path;
    path.addPolygon(QPolygonF(points));
    path.closeSubpath();
    return path;
}

void drawDaisy(QPainter& p, QPointF centre, qreal radius, int petals, const QColor& petal,
               const QColor& middle, qreal line, qreal turnDegrees) {
    for (int i = 0; i < petals; ++i) {
        QPainterPath one;
        // A petal runs from 0.1 to 1.02 of the radius. The middle, 0.33 in radius and drawn last,
        // covers the crowded inner ends.
        one.addEllipse(QPointF(radius * 0.56, 0), radius * 0.46, radius * 0.24);
        fillOutlined(p,
                     QTransform()
                         .translate(centre.x(), centre.y())
                         .rotate(turnDegrees + i * 360.0 / petals)
                         .map(one),
                     petal, line);
    }
    const QPainterPath heart = ellipse(centre, radius * 0.33, radius * 0.33);
    fillOutlined(p, heart, middle, line);
    drawDot(p, centre + QPointF(-radius * 0.11, -radius * 0.11), radius * 0.09,
            mix(middle, kWhite, 0.6));
}

// With no turn the head points up. The feelers reach 1.4 r from the centre, so the motif needs
// more room than its radius on that side.
void drawLadybird(QPainter& p, QPointF centre, qreal r, qreal turnDegrees, qreal line) {
    p.save();
    p.translate(centre);
    p.rotate(turnDegrees);
    p.save();
    p.setPen(QPen(kInk, line * 0.8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(-r * 0.2, -r * 1.05), QPointF(-r * 0.45, -r * 1.4));
    p.drawLine(QPointF(r * 0.2, -r * 1.05), QPointF(r * 0.45, -r * 1.4));
    p.restore();
    fillOutlined(p, ellipse(QPointF(0, -r * 0.78), r * 0.45, r * 0.38), QColor(46, 36, 60), line);
    const QPainterPath body = ellipse(QPointF(0, 0), r * 0.9, r);
    fillOutlined(p, body, QColor(236, 40, 40), line);
    p.save();
    // Trims the round caps of the line down the back, which would otherwise stick out of the body
    // at both ends.
    p.setClipPath(body);
    for (const QPointF& spot : {QPointF(-0.45, -0.35), QPointF(0.45, -0.35), QPointF(-0.5, 0.35),
                                QPointF(0.5, 0.35), QPointF(-0.2, 0.75), QPointF(0.2, 0.75)})
        drawDot(p, QPointF(spot.x() * r, spot.y() * r), r * 0.2, QColor(46, 36, 60));
    p.setPen(QPen(kInk, line, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(0, -r), QPointF(0, r));
    p.restore();
    drawDot(p, QPointF(-r * 0.25, -r * 0.45), r * 0.14, QColor(255, 170, 170));
    // The eyes, at 0.86 r above the centre, lie where the body overlaps the head, so they have to
    // come after the body.
    for (int side : {-1, 1})
        drawDot(p, QPointF(side * r * 0.18, -r * 0.86), r * 0.1, kWhite);
    p.restore();
}

void drawBird(QPainter& p, QPointF centre, qreal s, const QColor& body, qreal line,
              bool facingLeft) {
    p.save();
    // The bird is drawn facing right. Moving the origin before the mirroring makes it flip about
    // its own centre.
    p.translate(centre);
    if (facingLeft)
        p.scale(-1, 1);
    // Tail and beak come before the body, which covers their inner ends: the beak starts at 0.42
    // s, inside the body's half width of 0.46 s.
    fillOutlined(p, polygon({{-s * 0.35, 0}, {-s * 0.7, -s * 0.25}, {-s * 0.66, s * 0.12}}),
                 mix(body, kInk, 0.25), line);
    fillOutlined(p, polygon({{s * 0.42, -s * 0.26}, {s * 0.66, -s * 0.16}, {s * 0.42, -s * 0.06}}),
                 QColor(255, 170, 30), line);
    const QPainterPath round = ellipse(QPointF(0, 0), s * 0.46, s * 0.36);
    fillOutlined(p, round, body, line);
    drawShine(p, round, body);
    QPainterPath wing;
    wing.moveTo(-s * 0.22, -s * 0.02);
    wing.quadTo(s * 0.05, -s * 0.05, s * 0.12, s * 0.12);
    wing.quadTo(-s * 0.1, s * 0.3, -s * 0.3, s * 0.12);
    wing.closeSubpath();
    fillOutlined(p, wing, mix(body, kInk, 0.2), line * 0.8);
    drawDot(p, QPointF(s * 0.24, -s * 0.12), s * 0.07, kInk);
    drawDot(p, QPointF(s * 0.22, -s * 0.14), s * 0.025, kWhite);
    p.restore();
}

void drawBoat(QPainter& p, QPointF c, qreal s, const QColor& hull, const QColor& sail, qreal line) {
    p.save();
    p.translate(c);
    p.save();
    p.setPen(QPen(kInk, line * 1.2, Qt::SolidLine, Qt::RoundCap));
    // The mast goes down to 0.14 s, below the deck at 0.08 s, so the hull drawn later hides its
    // foot.
    p.drawLine(QPointF(0, s * 0.14), QPointF(0, -s * 0.52));
    p.restore();
    fillOutlined(p, polygon({{0, -s * 0.52}, {0, -s * 0.56}, {s * 0.16, -s * 0.5}, {0, -s * 0.44}}),
                 QColor(240, 56, 72), line * 0.7);
    fillOutlined(p, polygon({{s * 0.04, -s * 0.46}, {s * 0.04, s * 0.02}, {s * 0.42, s * 0.02}}),
                 sail, line);
    fillOutlined(p, polygon({{-s * 0.04, -s * 0.36}, {-s * 0.04, s * 0.02}, {-s * 0.3, s * 0.02}}),
                 mix(sail, kWhite, 0.5), line);
    QPainterPath body;
    body.moveTo(-s * 0.5, s * 0.08);
    body.lineTo(s * 0.5, s * 0.08);
    body.quadTo(s * 0.4, s * 0.34, s * 0.3, s * 0.34);
    body.lineTo(-s * 0.3, s * 0.34);
    body.quadTo(-s * 0.4, s * 0.34, -s * 0.5, s * 0.08);
    body.closeSubpath();
    fillOutlined(p, body, hull, line);
    for (qreal x : {-0.2, 0.0, 0.2})
        drawDot(p, QPointF(x * s, s * 0.2), s * 0.045, kWhite);
    p.restore();
}

void drawFish(QPainter& p, QPointF c, qreal s, const QColor& body, qreal line, bool facingLeft) {
    p.save();
    p.translate(c);
    // The fish is drawn facing left, the opposite of drawBird, so here the mirroring is for the
    // right.
    if (!facingLeft)
        p.scale(-1, 1);
    const QColor fin = mix(body, kInk, 0.2);
    fillOutlined(p,
                 polygon({{s * 0.3, 0}, {s * 0.55, -s * 0.22}, {s * 0.5, 0}, {s * 0.55, s * 0.22}}),
                 fin, line);
    fillOutlined(p, polygon({{-s * 0.05, -s * 0.2}, {s * 0.1, -s * 0.34}, {s * 0.18, -s * 0.16}}),
                 fin, line);
    const QPainterPath round = ellipse(QPointF(0, 0), s * 0.38, s * 0.24);
    fillOutlined(p, round, body, line);
    p.save();
    p.setClipPath(round);
    p.setPen(QPen(mix(body, kWhite, 0.45), s * 0.07, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(0, -s * 0.3), QPointF(0, s * 0.3));
    p.drawLine(QPointF(s * 0.15, -s * 0.3), QPointF(s * 0.15, s * 0.3));
    p.restore();
    // The stripes have painted over the inner part of the outline, so it is drawn once more.
    strokeOutline(p, round, line);
    drawDot(p, QPointF(-s * 0.2, -s * 0.05), s * 0.07, kWhite);
    drawDot(p, QPointF(-s * 0.215, -s * 0.05), s * 0.04, kInk);
    p.restore();
}

void drawCloud(QPainter& p, QPointF c, qreal s, qreal line) {
    QPainterPath cloud;
    cloud.setFillRule(Qt::WindingFill); // one puffy shape, not rings where the puffs overlap
    cloud.addEllipse(c + QPointF(-s * 0.25, s * 0.05), s * 0.22, s * 0.18);
    cloud.addEllipse(c + QPointF(0, -s * 0.06), s * 0.26, s * 0.24);
    cloud.addEllipse(c + QPointF(s * 0.26, s * 0.05), s * 0.2, s * 0.17);
    // Fills in the underside: the middle puff ends at 0.18 s below the centre, while this bar
    // reaches 0.2 s.
    cloud.addRoundedRect(QRectF(c.x() - s * 0.4, c.y(), s * 0.8, s * 0.2), s * 0.1, s * 0.1);
    fillOutlined(p, cloud.simplified(), kWhite, line);
}

void drawCandy(QPainter& p, QPointF c, qreal s, const QColor& wrap, const QColor& stripe,
               qreal turnDegrees, qreal line) {
    p.save();
    p.translate(c);
    p.rotate(turnDegrees);
    // Side -1 or 1 mirrors the wrapper's twist. Its inner corner at 0.22 s lies under the sweet,
    // whose half width is 0.28 s.
    for (int side : {-1, 1}) {
        QPainterPath end;
        end.moveTo(side * s * 0.22, 0);
        end.lineTo(side * s * 0.5, -s * 0.2);
        end.quadTo(side * s * 0.44, 0, side * s * 0.5, s * 0.2);
        end.closeSubpath();
        fillOutlined(p, end, mix(wrap, kWhite, 0.25), line);
    }
    const QPainterPath round = ellipse(QPointF(0, 0), s * 0.28, s * 0.2);
    fillOutlined(p, round, wrap, line);
    p.save();
    p.setClipPath(round);
    p.setPen(QPen(stripe, s * 0.07));
    // The slanted stripes run from -0.3 s to 0.3 s, taller than the sweet, so that the clip and
    // not the line ends shapes them.
    for (qreal x : {-0.3, -0.1, 0.1, 0.3})
        p.drawLine(QPointF(s * x - s * 0.1, -s * 0.3), QPointF(s * x + s * 0.1, s * 0.3));
    p.restore();
    strokeOutline(p, round, line);
    drawShine(p, round, wrap);
    p.restore();
}

// The point given is the centre of the disc and the turn is about it; the stick reaches 0.62 s to
// one side, so the whole motif is not centred there.
void drawLollipop(QPainter& p, QPointF c, qreal s, const QColor& a, const QColor& b,
                  qreal turnDegrees, qreal line) {
    p.save();
    p.translate(c);
    p.rotate(turnDegrees);
    fillOutlined(p, thickLine(QPointF(0, 0), QPointF(0, s * 0.62), s * 0.08), kWhite, line);
    const QPainterPath disc = ellipse(QPointF(0, 0), s * 0.32, s * 0.32);
    fillOutlined(p, disc, a, line);
    QPainterPath spiral;
    for (int i = 0; i <= 60; ++i) {
        const qreal t = i / 60.0;
        // Three turns in 60 steps, 18 degrees each, while the radius grows evenly to 0.3 s. With
        // half the pen width added the end reaches 0.325 s, past the disc's 0.32 s, hence the clip
        // below.
        const QPointF pt = polar(QPointF(0, 0), s * 0.3 * t, t * 3 * 360);
        if (i == 0)
            spiral.moveTo(pt);
        else
            spiral.lineTo(pt);
    }
    p.save();
    p.setClipPath(disc);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(b, s * 0.05, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(spiral);
    p.restore();
    strokeOutline(p, disc, line);
    drawShine(p, disc, a);
    p.restore();
}

void drawDonut(QPainter& p, QPointF c, qreal s, const QColor& icing, qreal line,
               std::uint64_t seed) {
    Rng rng(seed);
    QPainterPath dough = ellipse(c, s * 0.46, s * 0.42);
    dough.addEllipse(c, s * 0.13, s * 0.11);
    // Odd-even filling turns the inner ellipse into the hole.
    dough.setFillRule(Qt::OddEvenFill);
    fillOutlined(p, dough, QColor(232, 170, 96), line);
    // The blob's points stay between 0.326 s and 0.414 s from the centre, inside the dough's 0.46
    // s by 0.42 s. The hole cut next is wider than the one in the dough, so a rim of dough shows
    // on both sides.
    QPainterPath top = blobPath(c, s * 0.37, 0.12, rng);
    top = top.subtracted(ellipse(c, s * 0.19, s * 0.17));
    fillOutlined(p, top, icing, line);
    p.save();
    // A sprinkle may lie up to 0.34 s out and is 0.1 s long, so it can cross the wavy edge of the
    // icing; the clip cuts it there.
    p.setClipPath(top);
    const QColor sprinkles[] = {{255, 236, 60}, {80, 200, 255}, {255, 255, 255}, {120, 220, 90}};
    for (int i = 0; i < 14; ++i) {
        const QPointF at = polar(c, rng.range(s * 0.22, s * 0.34), rng.range(0, 360));
        p.save();
        p.translate(at);
        p.rotate(rng.range(0, 180));
        p.setPen(Qt::NoPen);
        p.setBrush(sprinkles[i % 4]);
        p.drawRoundedRect(QRectF(-s * 0.05, -s * 0.015, s * 0.1, s * 0.03), s * 0.015, s * 0.015);
        p.restore();
    }
    p.restore();
}

void drawLeaf(QPainter& p, QPointF base, qreal length, qreal turnDegrees, const QColor& colour,
              qreal line, int lobes) {
    p.save();
    // The origin is the foot of the leaf, so it turns about the point where it is attached; with
    // no turn it points up.
    p.translate(base);
    p.rotate(turnDegrees);
    const QPainterPath leaf = leafPath(length, length * 0.3, lobes);
    fillOutlined(p, leaf, colour, line);
    p.save();
    p.setClipPath(leaf);
    p.setPen(QPen(mix(colour, kInk, 0.35), line * 0.7, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(0, 0), QPointF(0, -length * 0.86));
    for (qreal t : {0.3, 0.5, 0.7}) {
        // Side veins rise outwards in pairs: for length 100 and t = 0.5, from (0, -50) to (16,
        // -62) and its mirror image. The clip ends them where the leaf is narrower than that.
        p.drawLine(QPointF(0, -length * t), QPointF(length * 0.16, -length * (t + 0.12)));
        p.drawLine(QPointF(0, -length * t), QPointF(-length * 0.16, -length * (t + 0.12)));
    }
    p.restore();
    p.restore();
}

} // namespace artgen
