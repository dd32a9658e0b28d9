#pragma once
// The glow of a chosen item: a thick warm frame round a picture button, which a child sees from
// across the room. Any picture button paints it over its picture when its item is the chosen
// one (ChosenItems); it stays inside the button's own rectangle, so neighbours never clip it.
#include <QColor>
#include <QRectF>

class QPainter;

namespace panel {

// The frame's thickness for a button of that size: an eleventh of its shorter side, never
// thinner than 5 logical pixels (a high-density screen scales it with everything else).
double chosenGlowWidth(const QRectF& button);
// Deep orange outside, a bright gold line inside it, a soft halo of the orange within.
inline const QColor ChosenGlowColour = QColor(255, 120, 0);
inline const QColor ChosenGlowLight = QColor(255, 214, 40);

void paintChosenGlow(QPainter& painter, const QRectF& button);

} // namespace panel
