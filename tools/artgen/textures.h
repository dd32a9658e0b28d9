#pragma once

#include "picture.h"

namespace artgen {

constexpr int kTextureSide = 150;
constexpr int kTextureCount = 64;

// The fill textures, textures/tex01.png .. tex64.png: 150 x 150, opaque, seamless when
// repeated (every motif is drawn with its copies one tile away on each side).
Pictures makeTextures();

} // namespace artgen
