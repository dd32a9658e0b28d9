#pragma once
// The colours a child can choose: nine swatches in baby mode, and the children's palette picture.
#include "core/vocabulary.h"

#include <QImage>
#include <array>
#include <optional>

namespace panel {

struct Swatch {
    const char* control; // the image control on the baby-mode tab
    QString name;        // what NewCursor speaks
    core::TColor colour;
    bool resetsTexture;  // light blue leaves the texture and colour kind alone
    const char* picture; // normal picture; the hover picture is the same name with "2"
    bool hasHover;
    QPoint at;
};

// Left to right on the tab.
const std::array<Swatch, 9>& swatches();

// The swatch that owns an image control, or nullptr.
const Swatch* swatchForControl(const QString& control);

QString swatchPicture(const Swatch& swatch, bool hovered);

// The children's palette picture, and the colour of its pixel under a point (any pixel: a cell,
// a separator line or the grey ground); std::nullopt outside the picture.
QImage childrensPalette();
std::optional<core::TColor> paletteColourAt(const QImage& palette, QPoint at);

} // namespace panel
