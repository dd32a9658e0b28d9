#pragma once

#include "picture.h"

namespace artgen {

// The paint-blot swatches, 103 x 116 on white (the transparent colour): a plain and a smiling
// picture of each colour, and the rainbow blot.
Pictures makeSwatches();

} // namespace artgen
