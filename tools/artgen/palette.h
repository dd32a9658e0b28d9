#pragma once

#include "picture.h"

namespace artgen {

// The children's palette, 833 x 112: four rows of framed cells on light grey, and
// palette_cells.csv with one inner point and the exact colour of every cell, for tests.
Pictures makePalette();

} // namespace artgen
