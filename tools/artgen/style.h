#pragma once

// The one drawing style of every picture: bold dark outlines, bright flat fills with a soft
// shine, round faces with big eyes. All sizes are in the painter's current units.

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <initializer_list>

namespace artgen {

// The outline colour: a very dark violet reads as black but never equals the pages' pure black.
inline const QColor kInk(38, 26, 56);

// The bright fills the buttons, glyphs and textures share.
inline const QColor kRed(240, 56, 72);
inline const QColor kOrange(255, 150, 30);
inline const QColor kYellow(255, 214, 36);
inline const QColor kGreen(64, 196, 80);
inline const QColor kSky(40, 170, 245);
inline const QColor kBlue(52, 110, 240);
inline const QColor kPurple(150, 72, 224);

QColor mix(const QColor& a, const QColor& b, qreal t);

// A fresh transparent picture with antialiasing on.
QImage transparentImage(QSize size);
void beginPretty(QPainter& p);

// Fills the path and strokes it with the outline, round joins.
void fillOutlined(QPainter& p, const QPainterPath& path, const QBrush& fill, qreal line);
void strokeOutline(QPainter& p, const QPainterPath& path, qreal line);

// Fills the path with one exact colour, antialiasing off, so every covered pixel holds exactly
// that colour; the caller strokes the outline afterwards, which bounds the area.
void fillExact(QPainter& p, const QPainterPath& path, const QColor& colour);

// A light, never pure white, highlight in the upper left of the rectangle.
void drawShine(QPainter& p, const QRectF& box, const QColor& base);
// The same, kept inside the area.
void drawShine(QPainter& p, const QPainterPath& area, const QColor& base);

// A friendly face drawn upright whatever the painter's rotation: big eyes with a glint, a wide
// smile and pink cheeks. `line` is the colour of the smile and eye rims.
void drawFace(QPainter& p, QPointF centre, qreal radius, const QColor& line = kInk);

QPainterPath starPath(QPointF centre, qreal outer, qreal inner, qreal firstPointDegrees,
                      int points = 5);
// A small four-pointed twinkle.
void drawSparkle(QPainter& p, QPointF centre, qreal radius, const QColor& colour, qreal line);

QPainterPath roundedRect(const QRectF& r, qreal radius);
QPainterPath ellipse(QPointF centre, qreal rx, qreal ry);
QPainterPath polygon(std::initializer_list<QPointF> points);
// A thick stroke along the centre line, as an area to fill and outline.
QPainterPath strokeArea(const QPainterPath& centreLine, qreal width,
                        Qt::PenCapStyle cap = Qt::RoundCap);
QPainterPath thickLine(QPointF from, QPointF to, qreal width);

} // namespace artgen
