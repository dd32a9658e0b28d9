#include "panel/chosen_glow.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace panel {

double chosenGlowWidth(const QRectF& button) {
    return std::max(5.0, std::min(button.width(), button.height()) / 11.0);
}

void paintChosenGlow(QPainter& painter, const QRectF& button) {
    if (button.isEmpty())
        return;
    const double width = chosenGlowWidth(button);
    const double radius = width * 1.4;
    auto frame = [&](const QColor& colour, double penWidth, double inset) {
        painter.setPen(QPen(colour, penWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const double r = std::max(radius - inset, 1.0);
        painter.drawRoundedRect(button.adjusted(inset, inset, -inset, -inset), r, r);
    };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    // A faint shine just inside the frame, then the frame, its gold inner line, and a dark
    // outer edge that keeps it standing out on a light ground as on an orange picture.
    QColor shine = ChosenGlowLight;
    shine.setAlphaF(0.45);
    frame(shine, width * 0.5, width * 1.2);
    frame(ChosenGlowColour, width, width / 2);
    frame(ChosenGlowLight, width * 0.3, width * 0.72);
    const double edge = std::max(1.0, width * 0.14);
    frame(ChosenGlowColour.darker(150), edge, edge / 2);
    painter.restore();
}

} // namespace panel
