#pragma once
#include "picture.h"

namespace artgen {

// The program's icon: a rainbow between two clouds on a white page, as PNGs of the sizes desktop
// menus ask for (compiled in for the window, installed into the hicolor theme) and as SVG.
Pictures makeIcon();

} // namespace artgen
