#pragma once
// The outlines of the shapes tool, dragged from the press point to the pointer: the vertex table
// of each shape, and drawing one as the page keeps it (pure black, 2 pixels wide, no
// antialiasing, so it bounds fills like the page's own outlines).
#include <QPainterPath>
#include <QPoint>
#include <QRect>
#include <QString>

class QImage;
class QPainter;

namespace canvas {

// The outline of a shape literal from `press` to `pointer`; an empty path for an unknown shape.
// Divisions truncate toward zero. Polygons are one closed path of straight lines.
QPainterPath shapeOutline(const QString& shape, QPoint press, QPoint pointer);

// Draws the outline with the shapes' pen; returns the pixels it may have touched.
QRect drawOutline(QPainter& painter, const QPainterPath& outline);
QRect drawOutline(QImage& page, const QPainterPath& outline);

} // namespace canvas
