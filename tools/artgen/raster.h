#pragma once

// Pixel bookkeeping for the generator's self-checks, on whole scan lines of 32-bit images.

#include <QImage>
#include <QRect>
#include <QString>

#include <vector>

namespace artgen {

// The 4-connected area of pixels equal to the pixel at `seed` (alpha included): one byte per
// pixel, 1 inside. It is what a surface flood fill from the seed paints.
class Region {
public:
    Region(const QImage& image, QPoint seed);

    bool contains(QPoint p) const { return m_inside[p.y() * m_width + p.x()] != 0; }
    int size() const { return m_size; }
    QRect bounds() const { return m_bounds; }

private:
    int m_width;
    std::vector<unsigned char> m_inside;
    int m_size = 0;
    QRect m_bounds;
};

int countColour(const QImage& image, QRgb colour);

// Throws with the message when the condition fails: the generator stops and writes nothing.
void require(bool condition, const QString& message);

} // namespace artgen
