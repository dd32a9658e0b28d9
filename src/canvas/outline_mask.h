#pragma once
// Which pixels of a page are its own outline: the pure black it had when it was loaded. The
// brush, the spray, the stamps and the eraser paint under these pixels, so a child's scribble
// never wipes a line of the page away. One bit a pixel, 64 pixels to a word: 1 MB for a 4K page,
// where a whole word of no outline (most of a row) is passed over at once.
#include <QImage>
#include <QRect>
#include <QSize>
#include <cstdint>
#include <vector>

namespace canvas {

class OutlineMask {
public:
    using Word = std::uint64_t;

    OutlineMask() = default;
    // The pure-black pixels of a page.
    static OutlineMask of(const QImage& page);

    QSize size() const { return {m_width, m_height}; }
    bool empty() const { return !m_any; }
    bool contains(int x, int y) const {
        return unsigned(x) < unsigned(m_width) && unsigned(y) < unsigned(m_height) &&
               (row(y)[x >> 6] >> (x & 63) & 1);
    }
    // Row y's bits: bit x & 63 of word x >> 6 is pixel x.
    const Word* row(int y) const { return m_bits.data() + qsizetype(y) * m_words; }

    // The mask of the page after "Повернуть": pixel (x, y) is this mask's (W-1-x, H-1-y).
    OutlineMask halfTurned() const;

private:
    int m_width = 0, m_height = 0, m_words = 0;
    bool m_any = false;
    std::vector<Word> m_bits;
};

// The painting primitives under an outline. `keep` is the page's outline or null (the option is
// off, or the page has none); a pixel is kept only while it is still pure black, so where an
// effect has changed a line the tools paint as anywhere else and never bring black back.

// Pixels x0..x1 of page row y become `colour` (alpha set), but for the kept ones.
void fillRowUnder(QImage& page, int y, int x0, int x1, quint32 colour, const OutlineMask* keep);

// Whether pixel (x, y) of the page, inside it, stays as it is.
inline bool keeps(const QImage& page, const OutlineMask* keep, int x, int y) {
    return keep && keep->contains(x, y) &&
           (reinterpret_cast<const quint32*>(page.constScanLine(y))[x] & 0x00FFFFFFu) == 0;
}

} // namespace canvas
