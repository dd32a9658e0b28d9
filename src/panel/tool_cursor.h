#pragma once
// The big tool cursors: a colour picture and a mask per tool, the paint-carrying part tinted with
// the current paint.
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
    QRgb ink = qRgb(38, 26, 56); // the outline the key areas' antialiased rims blend into
};

// What the key areas show: the colour, a rainbow while multicolour is on, or a small tile of
// the texture the fill will paint.
struct CursorPaint {
    core::TColor colour = 0;
    bool rainbow = false;
    QImage texture; // null: none
};

// The side of the texture's tile in a cursor: small enough that a few repeats of a pattern
// show in the watering can's water.
inline constexpr int CursorTextureTile = 40;

// The colour picture with its key areas, found from each seed in order, painted. Their rims,
// where the outline was blended with the key colour, are blended with the paint instead, so no
// fringe of the key colour stays around the paint.
QImage tintedPicture(const CursorArt& art, const CursorPaint& paint);

// The finished cursor: the tinted picture where the mask is black, transparent elsewhere. On a
// screen of a higher pixel ratio the picture is enlarged so the cursor keeps its size.
QCursor buildCursor(const CursorArt& art, const CursorPaint& paint, qreal pixelRatio = 1);

} // namespace panel
