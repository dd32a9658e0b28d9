#pragma once
// A 4-connected flood over a bitmask of the page, 64 pixels to a word.
//
// A scan-line walk pays for every run it visits, and in a maze, a spiral corridor or dithering
// the runs are a few pixels long and lie far apart in memory. Here a pixel is one bit: a word of
// 64 pixels is filled along its row with a carry and a few shifts, what it gains is handed to
// the word below or above with one AND, and the mask of a 4K page (1 MB: the region's pixels not
// flooded yet) stays in the cache while the walk winds. The page is classified in bands of 16
// rows as the walk first reaches them, so a small area costs little on a large page. Nothing is
// painted: the caller paints the flooded words, and the page is only read.
#include <QImage>
#include <climits>
#include <cstdint>
#include <vector>

namespace canvas {

class BitFlood {
public:
    enum class Test {
        Equal,          // the pixels equal to `value`
        OpaqueNotEqual, // the opaque pixels other than `value` (a pixel with alpha 0 is outside)
    };

    // The page (Format_RGB32) must outlive the flood and not change until its words are read.
    BitFlood(const QImage& page, Test test, quint32 value);

    // The region's pixels in [x0, x1] of row y start the flood (outside ones are ignored).
    void seedRow(int y, int x0, int x1);
    // Floods from every seed given so far.
    void run();

    // The flooded pixels of row y from x = 64 i on: bit k is pixel 64 i + k. Read from the page
    // again (the flood keeps only what it has not reached), so read a word before painting it.
    std::uint64_t flooded(int y, int i) const;
    // The words of row y the flood took pixels in lie in [firstWord(y), lastWord(y)] (empty when
    // last < first).
    int firstWord(int y) const { return m_taken[size_t(y)].first; }
    int lastWord(int y) const { return m_taken[size_t(y)].last; }

private:
    struct Pending {
        std::uint64_t seeds; // inside the word's rest
        int y, i;
        int dy; // the way the walk goes on
    };

    // A frame of empty words lies around the page (y from -1 to h, i from -1 to words), so the
    // walk never checks bounds: it is never classified and stays empty.
    size_t index(int y, int i) const { return size_t(y + 1) * size_t(m_stride) + size_t(i + 1); }
    // Band b holds the rows of m_rest from b * BandRows on (page rows one less).
    static constexpr int BandRows = 16;
    static int bandOf(int y) { return (y + 1) / BandRows; }
    std::uint64_t classify(int y, int i) const;
    std::uint64_t& ready(int y, int i);
    void classifyBand(int band);

    const quint32* m_bits;
    qsizetype m_pixelStride;
    int m_width, m_height, m_words;
    Test m_test;
    quint32 m_value;
    int m_stride; // words per row of m_rest
    // The region's pixels the flood has not reached: (h + 2) rows of m_stride words. A flooded
    // run leaves it whole, so the runs left are the region's own.
    std::vector<std::uint64_t> m_rest;
    std::vector<std::uint8_t> m_classified; // per band
    struct Taken {
        int first = INT_MAX, last = -1;
    };
    std::vector<Taken> m_taken; // per page row
    std::vector<Pending> m_stack;
};

} // namespace canvas
