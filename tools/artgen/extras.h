#pragma once

#include "picture.h"

namespace artgen {

// The smaller pictures: the splash, the 48 x 48 button glyphs, the 24 x 24 catalogue icons and
// the pen-size dots.
Pictures makeExtras();

} // namespace artgen
