#pragma once
// The big tool cursors: a colour picture and a mask per tool, the paint-carrying part tinted with
// the current colour.
#include "core/vocabulary.h"

#include <QCursor>
#include <QImage>
#include <QPoint>
#include <optional>
#include <vector>

namespace panel {

struct CursorArt {
    QString picture; // resource name of the colour picture, black background
    QString mask;    // white where the cursor is transparent
    QSize size;
    std::optional<QRgb> key; // the area painted in the current colour
    std::vector<QPoint> seeds;
    QPoint hotspot;
};

// The colour picture with its key area flooded with the colour, from each seed in order.
QImage tintedPicture(const CursorArt& art, core::TColor colour);

// The finished cursor: the tinted picture where the mask is black, transparent elsewhere. On a
// screen of a higher pixel ratio the picture is enlarged so the cursor keeps its size.
QCursor buildCursor(const CursorArt& art, core::TColor colour, qreal pixelRatio = 1);

} // namespace panel
