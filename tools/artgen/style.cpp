/*
 * Builds shapes as QPainterPath values and paints them with a dark round-joined outline, a light
 * highlight or a face. The path builders touch no painter, so a caller makes an area first and
 * then hands it to the fill and stroke functions. Those save the painter before changing pen,
 * brush, hints, clip or transform and restore it after, so calls can follow one another freely;
 * beginPretty is the exception, as its hints are meant to stay.
 */
#include "style.h"

#include <QPainterPathStroker>
#include <QtMath>

namespace artgen {

// Moves each channel, alpha included, from a at t = 0 to b at t = 1. Keep t in that range, or a
// channel can leave 0 to 255 and make the colour invalid.
QColor mix(const QColor& a, const QColor& b, qreal t) {
    auto lerp = [t](int x, int y) { return qRound(x + (y - x) * t); };
    return QColor(lerp(a.red(), b.red()), lerp(a.green(), b.green()), lerp(a.blue(), b.blue()),
                  lerp(a.alpha(), b.alpha()));
}

QImage transparentImage(QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage of this size holds uninitialised pixels, so the fill must come before any
    // painting.
    image.fill(Qt::transparent);
    return image;
}

void beginPretty(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

void strokeOutline(QPainter& p, const QPainterPath& path, qreal line) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    // A brush left set by the caller would otherwise fill the path too.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kInk, line, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    p.restore();
}

// The pen is centred on the path and drawn over the fill: a line of 4 covers 2 units inside the
// edge and adds 2 outside.
void fillOutlined(QPainter& p, const QPainterPath& path, const QBrush& fill, qreal line) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(kInk, line, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(fill);
    p.drawPath(path);
    p.restore();
}

void fillExact(QPainter& p, const QPainterPath& path, const QColor& colour) {
    p.save();
    // Antialiasing would blend the edge pixels with what lies beneath.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(path);
    p.restore();
}

void drawShine(QPainter& p, const QRectF& box, const QColor& base) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    // For kRed the lightness is 148, so t is 0.55 and green goes from 56 to 163.
    QColor light = mix(base, QColor(250, 250, 246), base.lightness() > 200 ? 0.5 : 0.55);
    p.setBrush(light);
    QRectF spot(box.left() + box.width() * 0.16, box.top() + box.height() * 0.12,
                box.width() * 0.22, box.height() * 0.16);
    // The origin moves to the spot's centre so that the tilt turns it in place; the small dot
    // below shares the tilted axes.
    p.translate(spot.center());
    p.rotate(-35);
    p.drawEllipse(QRectF(-spot.width() / 2, -spot.height() / 2, spot.width(), spot.height()));
    p.setBrush(light);
    p.drawEllipse(QPointF(spot.width() * 0.15, spot.height() * 1.3), spot.height() * 0.22,
                  spot.height() * 0.22);
    p.restore();
}

void drawShine(QPainter& p, const QPainterPath& area, const QColor& base) {
    p.save();
    // Intersecting keeps a clip the caller has already set, where replacing it would let the shine
    // spill out.
    p.setClipPath(area, Qt::IntersectClip);
    drawShine(p, area.boundingRect(), base);
    p.restore();
}

void drawFace(QPainter& p, QPointF centre, qreal radius, const QColor& line) {
    // Draw in device pixels, upright, at the size the current transform gives the face.
    const QTransform world = p.worldTransform();
    const QPointF c = world.map(centre);
    // The root of the determinant is the mean scale: 4 by 1 gives 2, so the face stays round under
    // uneven scaling. A mirrored transform has a negative determinant, hence the absolute value.
    const qreal r = radius * qSqrt(qAbs(world.determinant()));
    p.save();
    p.resetTransform();
    p.setRenderHint(QPainter::Antialiasing, true);
    // Rims stay at least one pixel wide on tiny faces: r = 10 would give only 0.9.
    const qreal rim = qMax(1.0, r * 0.09);

    // Cheeks first, so the smile draws over them.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 120, 150, 170));
    for (int side : {-1, 1})
        p.drawEllipse(QPointF(c.x() + side * r * 0.62, c.y() + r * 0.28), r * 0.2, r * 0.13);

    for (int side : {-1, 1}) {
        const QPointF eye(c.x() + side * r * 0.34, c.y() - r * 0.16);
        p.setPen(QPen(line, rim));
        p.setBrush(QColor(252, 252, 250));
        p.drawEllipse(eye, r * 0.22, r * 0.29);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(30, 22, 44));
        // Both pupils shift the same way, right and down, so the eyes look in one direction.
        const QPointF pupil(eye.x() + r * 0.04, eye.y() + r * 0.05);
        p.drawEllipse(pupil, r * 0.14, r * 0.18);
        p.setBrush(QColor(252, 252, 250));
        p.drawEllipse(QPointF(pupil.x() - r * 0.05, pupil.y() - r * 0.07), r * 0.055, r * 0.055);
    }

    QPainterPath smile;
    smile.moveTo(c.x() - r * 0.36, c.y() + r * 0.24);
    smile.cubicTo(c.x() - r * 0.2, c.y() + r * 0.62, c.x() + r * 0.2, c.y() + r * 0.62,
                  c.x() + r * 0.36, c.y() + r * 0.24);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(line, qMax(1.2, r * 0.11), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(smile);
    p.restore();
}

// Alternates outer and inner radius over twice as many vertices as points, 36 degrees apart for
// five. Since y grows downwards, -90 puts the first point at the top and the rest follow
// clockwise.
QPainterPath starPath(QPointF centre, qreal outer, qreal inner, qreal firstPointDegrees,
                      int points) {
    QPainterPath path;
    for (int i = 0; i < points * 2; ++i) {
        const qreal radius = (i % 2 == 0) ? outer : inner;
        const qreal angle = qDegreesToRadians(firstPointDegrees + i * 180.0 / points);
        const QPointF pt(centre.x() + radius * qCos(angle), centre.y() + radius * qSin(angle));
        if (i == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    path.closeSubpath();
    return path;
}

void drawSparkle(QPainter& p, QPointF centre, qreal radius, const QColor& colour, qreal line) {
    QPainterPath path;
    // Control points this near the centre bend the sides inwards: each side's middle lies 0.39 of
    // the radius out on both axes, against 0.5 for a straight edge.
    const qreal w = radius * 0.28;
    path.moveTo(centre.x(), centre.y() - radius);
    path.quadTo(centre.x() + w, centre.y() - w, centre.x() + radius, centre.y());
    path.quadTo(centre.x() + w, centre.y() + w, centre.x(), centre.y() + radius);
    path.quadTo(centre.x() - w, centre.y() + w, centre.x() - radius, centre.y());
    path.quadTo(centre.x() - w, centre.y() - w, centre.x(), centre.y() - radius);
    path.closeSubpath();
    fillOutlined(p, path, colour, line);
}

QPainterPath roundedRect(const QRectF& r, qreal radius) {
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

QPainterPath ellipse(QPointF centre, qreal rx, qreal ry) {
    QPainterPath path;
    path.addEllipse(centre, rx, ry);
    return path;
}

QPainterPath polygon(std::initializer_list<QPointF> points) {
    QPainterPath path;
    path.addPolygon(QPolygonF(QList<QPointF>(points)));
    // addPolygon leaves the outline open, so without this a stroke would miss the edge from the
    // last point to the first.
    path.closeSubpath();
    return path;
}

QPainterPath strokeArea(const QPainterPath& centreLine, qreal width, Qt::PenCapStyle cap) {
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(cap);
    stroker.setJoinStyle(Qt::RoundJoin);
    // Simplifying merges overlapping parts of the stroke, so an outline drawn later follows only
    // the outer shape.
    return stroker.createStroke(centreLine).simplified();
}

// The default round caps add half the width at each end: from x = 0 to 10 at width 4, the area
// spans -2 to 12.
QPainterPath thickLine(QPointF from, QPointF to, qreal width) {
    QPainterPath line;
    line.moveTo(from);
    line.lineTo(to);
    return strokeArea(line, width);
}

} // namespace artgen
