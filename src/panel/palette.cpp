#include "panel/palette.h"

#include <cmath>
#include <optional>

namespace panel {

const std::array<Swatch, 9>& swatches() {
    static const std::array<Swatch, 9> table = {{
        {QStringLiteral("Красный"), 0x0000FF, true, "RED", true},
        {QStringLiteral("Желтый"), 0x00FFFF, true, "YELLOW", true},
        {QStringLiteral("Оранжевый"), 0x0080FF, true, "ORANGE", true},
        {QStringLiteral("Зеленый"), 0x008000, true, "GREEN", true},
        {QStringLiteral("Синий"), 0xFF0000, true, "BLUE", true},
        {QStringLiteral("Голубой"), 0xFFFF00, false, "SKY", true},
        // Black is 26,26,26: pure black is the outline colour and would stop every fill.
        {QStringLiteral("Черный"), 0x1A1A1A, true, "BLACK", true},
        {QStringLiteral("Белый"), 0xFFFFFF, true, "WHITE", true},
        {core::MulticolourKind, core::MulticolourMarker, true, "MULTI", false},
    }};
    return table;
}

const Swatch* swatchFor(core::TColor colour) {
    for (const Swatch& s : swatches())
        if (s.colour == colour)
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

std::optional<core::TColor> paletteColourAt(const QImage& palette, QPoint at, double scale) {
    const QPoint pixel(int(std::floor(at.x() / scale)), int(std::floor(at.y() / scale)));
    if (!palette.valid(pixel))
        return std::nullopt;
    const auto* row = reinterpret_cast<const QRgb*>(palette.constScanLine(pixel.y()));
    // The ground is no colour to paint with: a stray press on the empty slot or the margin
    // would make the grey of the panel current.
    if ((row[pixel.x()] | 0xFF000000u) == PaletteGround)
        return std::nullopt;
    return core::fromQRgb(row[pixel.x()]);
}

} // namespace panel
