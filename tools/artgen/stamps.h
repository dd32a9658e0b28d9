#pragma once

#include "picture.h"

namespace artgen {

// The stamp sets, stamps/setS/NN.png, on a transparent ground with a clear frame, and the set
// thumbnails stamps/thumbs/setS.png, 80 x 80 on white. The fruit, the flowers, some leaves and
// berries come from the Noto Color Emoji font (fonts-noto-color-emoji), given our dark outline;
// the rest is drawn here.
Pictures makeStamps();

} // namespace artgen
