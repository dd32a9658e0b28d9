#pragma once

// The tool objects, each drawn in its own frame: the frame of its cursor picture, so the cursor
// draws it as it stands and the big tool button draws it scaled. Only the paint-carrying part
// (bristles, water, label) changes between the two.

#include <QColor>
#include <QPainter>
#include <QPointF>
#include <QSizeF>

namespace artgen {

struct Look {
    qreal line = 4;          // outline width, in the frame's units
    QColor paint;            // the paint-carrying part: the key colour in a cursor
    bool exactPaint = false; // paint area drawn without antialiasing, as one flat key colour
    bool extras = false;     // drops, sparkles and shine for the button pictures
};

// A paintbrush along its own axis: tip at `tip`, handle going away at `angle` degrees.
struct BrushShape {
    QPointF tip;
    qreal angle;
    qreal bristleLength, bristleWidth;
    qreal ferruleLength, ferruleWidth;
    qreal handleLength, handleStartWidth, handleEndWidth;
};

void drawBrush(QPainter& p, const BrushShape& shape, const Look& look);
void drawEraser(QPainter& p, const Look& look);      // frame 87 x 69, working corner at 0,0
void drawWateringCan(QPainter& p, const Look& look); // frame 144 x 102, spout at upper left
void drawSprayCan(QPainter& p, const Look& look);    // frame 110 x 146, nozzle at upper left
void drawWand(QPainter& p, const Look& look);        // frame 69 x 105, star at upper left
void drawShapes(QPainter& p, const Look& look);      // frame 120 x 120

} // namespace artgen
