/*
 * Paints the tool pictures with QPainter, each function in its own fixed frame and back parts
 * first, so that nearer parts hide the ends of those behind. The Look argument sets the outline
 * width and the paint: areas that carry paint go through drawPaint, which chooses between one flat
 * key colour and an ordinary outlined fill, and glossy parts of fixed colour go through fillShiny.
 * Functions that move, turn or clip the painter do so between save and restore. Nothing is kept
 * between calls.
 */
#include "objects.h"

#include "style.h"

#include <QtMath>

namespace artgen {

namespace {

const QColor kBrushHandle(232, 52, 68);
const QColor kGold(255, 198, 40);
const QColor kPink(255, 128, 164);
const QColor kSleeve(52, 128, 240);
const QColor kCanGreen(64, 196, 80);
const QColor kSprayBlue(40, 170, 245);
const QColor kCapRed(240, 64, 64);
const QColor kValve(206, 200, 232);
const QColor kWandPurple(150, 72, 224);
const QColor kStarYellow(255, 214, 36);
const QColor kWater(96, 196, 255);

// The paint-carrying area: one flat key colour in a cursor, a shiny paint in a button.
void drawPaint(QPainter& p, const QPainterPath& area, const Look& look) {
    // The key colour has to stay one flat value, so this branch returns before any shine can be
    // added; with exactPaint set, extras has no effect here.
    if (look.exactPaint) {
        fillExact(p, area, look.paint);
        strokeOutline(p, area, look.line);
        return;
    }
    fillOutlined(p, area, look.paint, look.line);
    if (look.extras)
        drawShine(p, area, look.paint);
}

// The gloss takes the part's own colour and, unlike the one in drawPaint, does not depend on
// look.extras.
void fillShiny(QPainter& p, const QPainterPath& area, const QColor& colour, const Look& look) {
    fillOutlined(p, area, colour, look.line);
    drawShine(p, area, colour);
}

// A water drop hanging from its point.
QPainterPath drop(QPointF top, qreal size) {
    // Two mirrored curves: control points 0.2 of the size off the axis keep the top narrow, those
    // at 0.55 swell the lower part. With top (8, 22) and size 14 the lowest point is (8, 36), and
    // the second curve closes the shape by ending at the top.
    QPainterPath path;
    path.moveTo(top);
    path.cubicTo(top.x() + size * 0.2, top.y() + size * 0.45, top.x() + size * 0.55,
                 top.y() + size * 0.7, top.x(), top.y() + size);
    path.cubicTo(top.x() - size * 0.55, top.y() + size * 0.7, top.x() - size * 0.2,
                 top.y() + size * 0.45, top.x(), top.y());
    return path;
}

} // namespace

// Works in a frame where the tip is 0,0 and x runs along the brush: bristles, ferrule, handle.
// Painting goes the other way, so each joint is covered by the next part: the handle begins 2
// units inside the ferrule, and the bristles reach 1 unit into it.
void drawBrush(QPainter& p, const BrushShape& s, const Look& look) {
    p.save();
    p.translate(s.tip);
    p.rotate(s.angle);

    const qreal ferruleStart = s.bristleLength;
    const qreal handleStart = ferruleStart + s.ferruleLength;
    const qreal handleEnd = handleStart + s.handleLength;
    const qreal r0 = s.handleStartWidth / 2;
    const qreal r1 = s.handleEndWidth / 2;

    QPainterPath handle;
    handle.moveTo(handleStart - 2, -r0);
    handle.lineTo(handleEnd - r1, -r1);
    // Half a circle round the handle's end: 90 degrees is its upper edge, and the negative sweep
    // runs clockwise through the far end to the lower edge.
    handle.arcTo(QRectF(handleEnd - 2 * r1, -r1, 2 * r1, 2 * r1), 90, -180);
    handle.lineTo(handleStart - 2, r0);
    handle.closeSubpath();
    fillShiny(p, handle, kBrushHandle, look);
    drawFace(p, QPointF(handleEnd - r1 * 2.5, 0), r1 * 0.86);

    const qreal rf = s.ferruleWidth / 2;
    const QPainterPath ferrule =
        roundedRect(QRectF(ferruleStart - 1, -rf, s.ferruleLength + 2, 2 * rf), 3);
    fillOutlined(p, ferrule, kGold, look.line);
    for (qreal at : {0.38, 0.7}) {
        QPainterPath ridge;
        ridge.moveTo(ferruleStart + s.ferruleLength * at, -rf);
        ridge.lineTo(ferruleStart + s.ferruleLength * at, rf);
        strokeOutline(p, ridge, look.line * 0.6);
    }

    const qreal lb = s.bristleLength;
    const qreal wb = s.bristleWidth / 2;
    QPainterPath bristles;
    bristles.moveTo(0, 0);
    bristles.cubicTo(lb * 0.2, -wb * 0.2, lb * 0.3, -wb, lb * 0.65, -wb);
    bristles.lineTo(lb + 1, -wb);
    bristles.lineTo(lb + 1, wb);
    bristles.lineTo(lb * 0.65, wb);
    bristles.cubicTo(lb * 0.3, wb, lb * 0.2, wb * 0.2, 0, 0);
    bristles.closeSubpath();
    drawPaint(p, bristles, look);
    if (!look.exactPaint) {
        // Strands, inside the bristles only; a cursor keeps its key area in one flat piece.
        p.save();
        p.setClipPath(bristles, Qt::IntersectClip);
        p.setPen(QPen(mix(look.paint, kInk, 0.4), look.line * 0.45, Qt::SolidLine, Qt::RoundCap));
        // v is a share of the half-width, and 1.1 spreads the strands a little towards the
        // ferrule: 0.6 starts at 0.6 wb and ends at 0.66 wb.
        for (qreal v : {-0.45, 0.1, 0.6})
            p.drawLine(QPointF(lb * 0.35, v * wb), QPointF(lb, v * wb * 1.1));
        p.restore();
    }
    p.restore();
}

void drawEraser(QPainter& p, const Look& look) {
    // A rubber block seen from below right: the working corner is the sharp one at 0,0.
    const qreal split = 40;
    const QColor pinkShade = mix(kPink, kInk, 0.22);
    const QColor sleeveShade = mix(kSleeve, kInk, 0.3);

    const QPainterPath bottom = polygon({{3, 48}, {70, 48}, {84, 65}, {17, 65}});
    fillOutlined(p, bottom, pinkShade, look.line);
    p.save();
    p.setClipPath(polygon({{split, 40}, {90, 40}, {90, 69}, {split + 15, 69}}));
    fillOutlined(p, bottom, sleeveShade, look.line);
    p.restore();
    fillOutlined(p, polygon({{66, 1.5}, {84, 18}, {84, 65}, {66, 48}}), sleeveShade, look.line);

    QPainterPath front;
    front.moveTo(1.2, 1.2);
    front.lineTo(64, 1.5);
    front.quadTo(70, 1.5, 70, 7.5);
    front.lineTo(70, 44);
    front.quadTo(70, 50, 64, 50);
    front.lineTo(7.5, 50);
    front.quadTo(1.5, 50, 1.5, 44);
    front.closeSubpath();
    fillOutlined(p, front, kPink, look.line);
    p.save();
    p.setClipRect(QRectF(split, 0, 40, 60));
    fillOutlined(p, front, kSleeve, look.line);
    p.setPen(QPen(mix(kSleeve, QColor(250, 250, 246), 0.45), look.line * 0.9, Qt::SolidLine,
                  Qt::RoundCap));
    for (qreal x : {51.0, 60.0})
        p.drawLine(QPointF(x, 8), QPointF(x, 43));
    p.restore();
    // One bent line marks the sleeve's edge, down the front and back along the bottom. The front
    // outline is stroked again after it to cover the places where the seam meets it.
    QPainterPath seam;
    seam.moveTo(split, 1.5);
    seam.lineTo(split, 50);
    seam.lineTo(split + 15, 65);
    strokeOutline(p, seam, look.line * 0.8);
    strokeOutline(p, front, look.line);
    drawShine(p, QRectF(1.5, 1.5, split, 48), kPink);
    drawFace(p, QPointF(21, 26), 15);
}

void drawWateringCan(QPainter& p, const Look& look) {
    // Handle first, so its ends tuck behind the body.
    QPainterPath handle;
    handle.moveTo(108, 26);
    handle.cubicTo(140, 16, 142, 80, 114, 80);
    p.save();
    p.setBrush(Qt::NoBrush);
    // The handle is an open stroke, so its outline is a wider ink stroke laid underneath: with a
    // line of 4 the widths are 16 and 8, which leaves 4 units of ink on each side.
    p.setPen(QPen(kInk, 8 + 2 * look.line, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(handle);
    p.setPen(QPen(kCanGreen, 8, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(handle);
    p.restore();

    // The spout: a tapered tube from the body up to its opening at the upper left.
    const QPointF base(66, 72), tip(6.5, 7.5);
    // A unit vector along the spout, then its perpendicular; the offsets of 9 and 4.5 halve the
    // tube's width on the way to the tip. The base lies inside the body, which is painted later
    // and hides that end.
    const QPointF along = (tip - base) / QLineF(base, tip).length();
    const QPointF across(-along.y(), along.x());
    fillOutlined(
        p, polygon({base + across * 9, tip + across * 4.5, tip - across * 4.5, base - across * 9}),
        kCanGreen, look.line);

    QPainterPath body;
    body.moveTo(59, 16);
    body.lineTo(113, 16);
    body.lineTo(119, 89);
    body.quadTo(120, 98, 110, 98);
    body.lineTo(63, 98);
    body.quadTo(53, 98, 54, 89);
    body.closeSubpath();
    fillShiny(p, body, kCanGreen, look);
    // The rim reaches 27 to each side of x 86, so it spans the body's top edge from 59 to 113; the
    // smaller water ellipse leaves a pale ring of it showing.
    fillOutlined(p, ellipse(QPointF(86, 16), 27, 9.5), mix(kCanGreen, QColor(250, 250, 246), 0.35),
                 look.line);
    drawFace(p, QPointF(87, 60), 21);

    // Water in the can's mouth and in the spout's opening.
    drawPaint(p, ellipse(QPointF(86, 16), 23, 7.5), look);
    QPainterPath opening;
    opening.addEllipse(QPointF(0, 0), 7, 5);
    // The turn acts on the points before the move does, so the ellipse tilts about its own centre
    // and then lands on the spout's tip.
    drawPaint(p, QTransform().translate(tip.x(), tip.y()).rotate(-20).map(opening), look);

    if (look.extras) {
        for (const QPointF& at : {QPointF(8, 22), QPointF(20, 30), QPointF(6, 42)})
            fillOutlined(p, drop(at, 14), kWater, look.line * 0.8);
    }
}

void drawSprayCan(QPainter& p, const Look& look) {
    if (look.extras) {
        drawSparkle(p, QPointF(92, 26), 11, kStarYellow, look.line * 0.7);
        drawSparkle(p, QPointF(40, 124), 8, QColor(255, 110, 190), look.line * 0.7);
        // The mist of paint leaving the nozzle, above and left of the frame.
        p.save();
        p.setPen(Qt::NoPen);
        p.setBrush(look.paint);
        const QPointF mist[] = {{-2, -4},  {-10, 2},  {4, -12},   {-12, -10}, {-4, -16},
                                {-16, -2}, {10, -16}, {-16, -15}, {12, -6},   {-7, 8}};
        for (int i = 0; i < 10; ++i)
            p.drawEllipse(mist[i], 2.0 + (i % 3), 2.0 + (i % 3));
        p.restore();
    }
    // The can leans so that its nozzle points at the upper-left corner.
    p.save();
    // From here 0,0 is the centre of the paint spot on the can. The nozzle's end at (0, -89.5)
    // turns to about (-53.4, -71.9) and so lands near (6.6, 12.1) in the frame; changing the angle
    // or the nozzle length moves that end.
    p.translate(60, 84);
    p.rotate(-36.6);

    const QPainterPath nozzle = thickLine(QPointF(0, -76), QPointF(0, -89.5), 6);
    fillOutlined(p, nozzle, mix(kCapRed, kInk, 0.25), look.line);
    fillOutlined(p, roundedRect(QRectF(-7, -58, 14, 10), 2), kValve, look.line);
    fillShiny(p, roundedRect(QRectF(-11, -77, 22, 21), 5), kCapRed, look);

    QPainterPath body;
    body.moveTo(-21, -34);
    body.cubicTo(-21, -46, -10, -50, 0, -50);
    body.cubicTo(10, -50, 21, -46, 21, -34);
    body.lineTo(21, 40);
    body.quadTo(21, 48, 13, 48);
    body.lineTo(-13, 48);
    body.quadTo(-21, 48, -21, 40);
    body.closeSubpath();
    fillShiny(p, body, kSprayBlue, look);
    p.save();
    // The clip keeps the darker refill to the foot of the can, from y 38 down.
    p.setClipRect(QRectF(-30, 38, 60, 20));
    fillOutlined(p, body, mix(kSprayBlue, kInk, 0.3), look.line);
    p.restore();
    strokeOutline(p, body, look.line);

    drawPaint(p, ellipse(QPointF(0, 0), 12.5, 12.5), look);
    drawFace(p, QPointF(0, 28), 16);
    p.restore();
}

void drawWand(QPainter& p, const Look& look) {
    // The yellow piece painted next shares the rod's axis, width and lower end, so it covers that
    // end; the star painted last hides the upper one.
    fillOutlined(p, thickLine(QPointF(24, 26), QPointF(61, 96), 10), kWandPurple, look.line);
    fillOutlined(p, thickLine(QPointF(56, 86.5), QPointF(61, 96), 10), kStarYellow, look.line);
    drawSparkle(p, QPointF(56, 48), 7, QColor(255, 110, 190), look.line * 0.75);
    drawSparkle(p, QPointF(12, 64), 7, QColor(80, 200, 255), look.line * 0.75);
    drawSparkle(p, QPointF(57, 12), 6, QColor(120, 230, 110), look.line * 0.75);

    // One point of the star is the wand's hotspot at the upper-left corner.
    const QPointF centre(20.6, 20.6);
    // A step of 22 at -135 degrees from the centre ends at about (5, 5), since 22 times 0.707 is
    // 15.6; a new centre or radius moves that point.
    const QPainterPath star = starPath(centre, 22, 10.5, -135);
    fillOutlined(p, star, kStarYellow, look.line);
    drawFace(p, centre + QPointF(0.5, 1), 9.5);
}

// The square is painted first, then the triangle, then the circle, and each face is placed clear
// of the shapes that follow: the square's lies below and to the right of its middle (85, 83).
void drawShapes(QPainter& p, const Look& look) {
    const QPainterPath square = roundedRect(QRectF(58, 56, 54, 54), 4);
    fillShiny(p, square, kSleeve, look);
    drawFace(p, QPointF(90, 88), 13);

    const QPainterPath triangle = polygon({{66, 6}, {104, 60}, {28, 60}});
    fillShiny(p, triangle, kStarYellow, look);
    drawFace(p, QPointF(66, 42), 10);

    const QPainterPath circle = ellipse(QPointF(36, 80), 29, 29);
    fillShiny(p, circle, QColor(240, 56, 72), look);
    drawFace(p, QPointF(36, 80), 17);
}

} // namespace artgen
