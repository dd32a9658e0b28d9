/*
 * Builds a shape's path from the two drag points and strokes it with one fixed pen. The shape name
 * picks a branch, and the polygon shapes share closedPolygon. drawOutline takes the finished path,
 * and its QImage overload clips the reported rectangle to the page.
 */
#include "canvas/shape_outline.h"

#include "core/vocabulary.h"

#include <QImage>
#include <QPainter>

namespace canvas {

namespace {

QPainterPath closedPolygon(std::initializer_list<QPoint> points) {
    QPainterPath path;
    QPolygonF polygon;
    for (QPoint p : points)
        polygon << QPointF(p);
    // addPolygon does not close the path, so the first point is repeated; the list must not be
    // empty.
    polygon << polygon.first();
    path.addPolygon(polygon);
    return path;
}

} // namespace

QPainterPath shapeOutline(const QString& shape, QPoint press, QPoint pointer) {
    using namespace core::shape;
    const int x1 = press.x(), y1 = press.y(), x2 = pointer.x(), y2 = pointer.y();
    QPainterPath path;
    if (shape == Square) {
        // Dragging up or left gives a negative size, which normalized() turns positive.
        path.addRect(QRectF(QPointF(press), QPointF(pointer)).normalized());
    } else if (shape == Circle) {
        // Only the vertical distance counts: a circle of diameter y2 - y1 from the press point.
        const int d = y2 - y1;
        // Press (10, 50) and pointer (90, 20) give d = -30 and a box from (-20, 20) to (10, 50):
        // an upward drag grows to the left.
        path.addEllipse(QRectF(QPointF(x1, y1), QPointF(x1 + d, y2)).normalized());
    } else if (shape == Line) {
        path.moveTo(press);
        path.lineTo(pointer);
    } else if (shape == Triangle) {
        path = closedPolygon({{x1, y1}, {x1 + (x2 - x1) / 2, y2}, {x2, y1}});
    } else if (shape == Trapezium) {
        // q carries the drag's sign, so the inset points inwards both ways: x from 100 to 0 gives
        // q = -25 and corners at 25 and 75.
        const int q = (x2 - x1) / 4;
        path = closedPolygon({{x1, y2}, {x2, y2}, {x2 - q, y1}, {x1 + q, y1}});
    } else if (shape == Rhombus) {
        const int mx = x1 + (x2 - x1) / 2, my = y1 + (y2 - y1) / 2;
        path = closedPolygon({{mx, y1}, {x1, my}, {mx, y2}, {x2, my}});
    } else if (shape == Polygon) {
        const int q = (x2 - x1) / 4, my = y1 + (y2 - y1) / 2;
        path = closedPolygon(
            {{x1 + q, y1}, {x2 - q, y1}, {x2, my}, {x2 - q, y2}, {x1 + q, y2}, {x1, my}});
    }
    return path;
}

QRect drawOutline(QPainter& painter, const QPainterPath& outline) {
    if (outline.isEmpty())
        return {};
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);
    painter.restore();
    return outline.boundingRect().toAlignedRect().adjusted(-2, -2, 2, 2);
}

QRect drawOutline(QImage& page, const QPainterPath& outline) {
    QPainter painter(&page);
    return drawOutline(painter, outline).intersected(page.rect());
}

} // namespace canvas
