#pragma once
// The small parts of a mask of bytes set to another value: the specks of a photo page's lines,
// and the areas too small for a child to fill.
#include <QtGlobal>

namespace library {

// The parts of the w x h mask (rows `stride` bytes apart) made of non-zero bytes (or of zero
// ones, for `nonZero` false), 4- or 8-connected (`connectivity`), that hold fewer than `minArea`
// pixels are set to `value`.
void dropSmallParts(uchar* mask, int w, int h, qsizetype stride, int connectivity, int minArea,
                    bool nonZero, uchar value);

} // namespace library
