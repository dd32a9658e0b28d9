#pragma once
// The colours a child can choose: nine swatches in baby mode, and the children's palette picture.
#include "core/vocabulary.h"

#include <QImage>
#include <array>
#include <optional>

namespace panel {

// A swatch is known by its colour (the multicolour blot by the marker); where it stands is the
// window's business.
struct Swatch {
    QString name; // what NewCursor speaks
    core::TColor colour;
    bool resetsTexture;  // light blue leaves the texture and colour kind alone
    const char* picture; // normal picture; the hover picture is the same name with "2"
    bool hasHover;
};

// Every swatch picture has this size; its control is placed at Swatch::at.
inline constexpr QSize SwatchPictureSize(103, 116);

// Left to right on the tab.
const std::array<Swatch, 9>& swatches();

// The swatch of a colour, or nullptr.
const Swatch* swatchFor(core::TColor colour);

QString swatchPicture(const Swatch& swatch, bool hovered);

// The children's palette picture, and the colour of its pixel under a point of the picture shown
// at a scale (a cell or a separator line); std::nullopt outside it and on the light grey ground
// (the margin and the empty slot after the last cell), which picks nothing.
inline constexpr QRgb PaletteGround = 0xFFEEEEEE; // 238, 238, 238
QImage childrensPalette();
std::optional<core::TColor> paletteColourAt(const QImage& palette, QPoint at, double scale = 1);

} // namespace panel
