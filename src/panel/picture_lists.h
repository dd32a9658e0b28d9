#pragma once
// The built-in picture lists behind the texture row and the stamp sets. Every picture is read
// from the program's resources when it is used; a missing one comes back null, and the row shows
// an empty box, the fill paints the plain colour, the stamp prints nothing.
#include "canvas/tool.h"

#include <QImage>
#include <QSize>

namespace panel {

// Textures 1..64, each a 150 x 150 pattern tiled across an area.
inline constexpr int TextureCount = 64;
inline constexpr QSize TexturePictureSize(150, 150);
QImage texturePicture(int number);

// Stamp sets 1..8: snowflakes, green leaves, flowers, hearts, butterflies, autumn leaves, fruit,
// berries. Pictures have a transparent ground.
inline constexpr int StampSetCount = 8;
inline constexpr QSize StampThumbnailSize(80, 80);
int stampCount(int set);                 // 0 for a set that does not exist (0 = none chosen)
QSize stampPictureSize(int set);         // 116 x 103, or 150 x 150 for the fruit and the berries
QImage stampPicture(int set, int index); // index 0 .. stampCount(set) - 1
QImage stampThumbnail(int set);

// The pictures of a set, as the stamp tool picks from them at each press.
canvas::StampPictures stampPictures(int set);

} // namespace panel
