#include "panel/palette.h"

#include <optional>

namespace panel {

const std::array<Swatch, 9>& swatches() {
    static const std::array<Swatch, 9> table = {{
        {"Image1_Color", QStringLiteral("Красный"), 0x0000FF, true, "RED", true, {259, 2}},
        {"Image2_Color", QStringLiteral("Желтый"), 0x00FFFF, true, "YELLOW", true, {369, 0}},
        {"Image3_Color", QStringLiteral("Оранжевый"), 0x0080FF, true, "ORANGE", true, {479, 1}},
        {"Image4_Color", QStringLiteral("Зеленый"), 0x008000, true, "GREEN", true, {588, 1}},
        {"Image5_Color", QStringLiteral("Синий"), 0xFF0000, true, "BLUE", true, {697, 0}},
        {"Image6_Color", QStringLiteral("Голубой"), 0xFFFF00, false, "SKY", true, {807, 2}},
        // Black is 26,26,26: pure black is the outline colour and would stop every fill.
        {"Image8_Color", QStringLiteral("Черный"), 0x1A1A1A, true, "BLACK", true, {921, 2}},
        {"Image7_Color", QStringLiteral("Белый"), 0xFFFFFF, true, "WHITE", true, {1033, 4}},
        {"Image10_Color",
         core::MulticolourKind,
         core::MulticolourMarker,
         true,
         "MULTI",
         false,
         {1153, 1}},
    }};
    return table;
}

const Swatch* swatchForControl(const QString& control) {
    for (const Swatch& s : swatches())
        if (control == QLatin1String(s.control))
            return &s;
    return nullptr;
}

QString swatchPicture(const Swatch& swatch, bool hovered) {
    if (!swatch.hasHover)
        return QStringLiteral(":/art/%1.png").arg(QLatin1String(swatch.picture));
    return QStringLiteral(":/art/%1%2.png").arg(QLatin1String(swatch.picture), hovered ? "2" : "1");
}

QImage childrensPalette() {
    return QImage(QStringLiteral(":/art/palette.png")).convertToFormat(QImage::Format_RGB32);
}

std::optional<core::TColor> paletteColourAt(const QImage& palette, QPoint at) {
    if (!palette.valid(at))
        return std::nullopt;
    const auto* row = reinterpret_cast<const QRgb*>(palette.constScanLine(at.y()));
    return core::fromQRgb(row[at.x()]);
}

} // namespace panel
