#pragma once
// A fill that stops at small gaps in pure-black outlines instead of leaking through them.
//
// Hand drawings and scans rarely close their outlines: a one-pixel hole lets a fill run out
// into the whole background. Morphologically, a gap of at most 2r pixels is a place where the
// region narrows to pixels that all lie within r of pure black. So the region the plain fill
// would paint is split into "wide" pixels (farther than r from black, or from the page edge)
// and "narrow" ones; when the wide pixels fall apart into the part around the press and other
// parts, the larger of the two sides a room (so a hole holds from either side of it, whichever
// is larger), the narrow pixels are shared out between the two sides by their distance along the
// region (a tie goes to the press's side). Where the sides meet within a short stretch (about an
// outline's thickness) on both sides, that is a hole, and the paint stops on it; where they meet
// only in a long narrow stretch (the waist of a closed area, a corridor between thick outlines)
// nothing leaked and the region is painted whole. Three or more holes close together are the
// drawing's own detail: the paint goes through them. Either way the painting goes from the
// labels, as FloodFill paints; the page's outline pixels never change.
//
// Limits: a closed area reached only through such a waist, inside a region that also leaks
// through a hole, stays unpainted with the far side; an outline more than a few pixels thick
// around a hole makes the stretch too long to count as a hole; a part joined through a row of
// detail takes with it the parts beyond it that only a hole separated from it; a speck of
// paper (fewer than r² pixels clear of black) beyond a hole holds only from its own side.
#include "canvas/flood_fill.h"

#include <QRect>
#include <QSize>
#include <cstdint>
#include <vector>

namespace canvas {

class GapFill {
public:
    // The widest gap closed on a page of this size: about 1% of its shorter side, at least 3.
    static int gapFor(QSize page);

    struct Result {
        bool painted = false;
        QRect changed;           // what the fill painted
        std::vector<QRect> gaps; // the holes it stopped at, empty when nothing leaked
    };

    // As FloodFill::fill, but a region that would escape through a gap of at most `gap` pixels
    // (an odd gap closes one pixel more) stops there. Where nothing leaks the result is exactly
    // FloodFill::fill's. Keeps its working buffers for the next call.
    Result fill(QImage& page, QPoint start, QRgb colour, FloodFill::Style style,
                const FillBrush& brush, int gap);

private:
    // One byte a page pixel with a frame of black around the page: zero between calls but for
    // the frame, so a call classifies and clears only the box around its region.
    std::vector<std::uint8_t> m_cls;
    QSize m_clsSize;
    std::vector<std::uint8_t> m_ready; // per buffer row: classified in this call
    std::vector<int> m_touched;        // the rows classified, to be zeroed again
    // Which reached pixels lie farther than r from black, with rows of bits (gap_fill.cpp).
    class NearBlack {
    public:
        // Narrow bytes in `box` (buffer coordinates) with no Black within the disc of radius r
        // become Wide; returns how many. `size` is the buffer's, frame included.
        qint64 markWide(std::uint8_t* cls, qsizetype stride, QRect box, QSize size, int r);

    private:
        std::vector<std::uint64_t> m_ring; // 2r + 1 rows, each widened to every half-width
        std::vector<std::uint64_t> m_step; // two rows for the widening in between
        std::vector<std::uint64_t> m_near; // one row: near black
    };
    NearBlack m_nearBlack;
    std::vector<std::int32_t> m_queue;    // pixel indices; the press's side's seeds of the walk
    std::vector<std::int32_t> m_farSeeds; // the other side's
    std::vector<std::int32_t> m_walk;     // the narrow pixels shared out, in the order taken
    std::vector<std::int32_t> m_held;     // narrow pixels around the walk's window
};

} // namespace canvas
