#pragma once

#include "picture.h"

namespace artgen {

// The six big tool-button pictures, 120 x 120 on transparent.
Pictures makeToolButtons();

} // namespace artgen
