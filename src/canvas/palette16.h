#pragma once
// The 16 colours of a freshly loaded page and the mapping of any colour onto them.
#include <QRgb>
#include <array>

namespace canvas {

// Index order matters to whoever saves the page at 4 bits a pixel.
inline constexpr std::array<QRgb, 16> StandardPalette16 = {
    0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080, 0xFF800080, 0xFF008080, 0xFF808080,
    0xFFC0C0C0, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00, 0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF,
};

// Nearest by squared distance in RGB; a tie goes to the lower index. Alpha is ignored and the
// result is opaque.
QRgb nearestStandardColour(QRgb colour);

// A small direct-mapped cache in front of nearestStandardColour: line art and photos repeat
// their colours, so most pixels cost one lookup instead of sixteen distances.
class PaletteMapper {
public:
    PaletteMapper() { m_keys.fill(0); }
    QRgb map(QRgb colour) {
        const quint32 key = colour | 0xFF000000u; // 0 never matches: every key is opaque
        const quint32 slot = (key * 2654435761u) >> (32 - CacheBits);
        if (m_keys[slot] != key) {
            m_keys[slot] = key;
            m_values[slot] = nearestStandardColour(key);
        }
        return m_values[slot];
    }

private:
    static constexpr int CacheBits = 12;
    std::array<quint32, 1 << CacheBits> m_keys;
    std::array<QRgb, 1 << CacheBits> m_values{}; // read only behind a matching key
};

} // namespace canvas
