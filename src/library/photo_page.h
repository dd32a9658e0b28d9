#pragma once
// A colouring page made from a photo or a drawing: pure black closed outlines of its main
// shapes on white, without specks and without areas too small for a child to fill.
#include <QImage>

namespace library {

class PhotoPage {
public:
    static constexpr int LeastDetail = 1;
    static constexpr int MostDetail = 10;
    static constexpr int DefaultDetail = 5;
    // The page is made at most this many pixels on its longer side (about a drawing area).
    static constexpr int MaxSide = 1200;

    struct Result {
        QImage page;        // Format_RGB32, only pure black and white
        bool blank = false; // no outline was found: the page is all white
    };

    // The photo reduced as `make` reduces it (RGB32 or ARGB32), at most MaxSide on its longer
    // side: `make` of it gives the same page as of the photo itself, with no reduction of its
    // own, for a page made again and again from one photo.
    static QImage workingPhoto(const QImage& photo);

    // Edge-preserving smoothing, edges, closing of broken lines, removal of specks and of areas
    // smaller than a child can fill. `detail` from LeastDetail to MostDetail.
    static Result make(const QImage& photo, int detail = DefaultDetail);
};

} // namespace library
