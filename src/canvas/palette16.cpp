/*
 * Scans the sixteen page colours for the closest one; PaletteMapper calls it on a cache miss.
 */
#include "canvas/palette16.h"

namespace canvas {

QRgb nearestStandardColour(QRgb colour) {
    const int r = qRed(colour), g = qGreen(colour), b = qBlue(colour);
    int best = 0;
    int bestDistance = INT_MAX;
    for (int i = 0; i < int(StandardPalette16.size()); ++i) {
        const QRgb p = StandardPalette16[i];
        const int dr = r - qRed(p), dg = g - qGreen(p), db = b - qBlue(p);
        const int distance = dr * dr + dg * dg + db * db;
        // 0x404040 is 12288 away from each of the first eight entries; strict less-than keeps
        // index 0.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return StandardPalette16[best];
}

} // namespace canvas
