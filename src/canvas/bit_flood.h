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
//
// One flood's memory serves the next (start()): the masks of a 4K page are 2 MB, and freshly
// mapped memory costs a fault per 4 KB, which took longer than the whole flood of a spiral
// corridor on the 2-core build machine.
#include <QImage>
#include <cstdint>
#include <vector>

namespace canvas {

class BitFlood {
public:
    enum class Test {
        Equal,          // the pixels equal to `value`
        OpaqueNotEqual, // the opaque pixels other than `value` (a pixel with alpha 0 is outside)
    };

    BitFlood() = default;
    // The page (Format_RGB32) must outlive the flood and not change until its words are read.
    BitFlood(const QImage& page, Test test, quint32 value) { start(page, test, value); }
    // A new flood over `page`, in the memory of the last one. Pixels whose bit is set in
    // `excluded` (when given: rows of `excludedStride` words, bit k of word i of row y pixel
    // 64 i + k) are outside as well; it must not change until the flood has run.
    void start(const QImage& page, Test test, quint32 value,
               const std::uint64_t* excluded = nullptr, int excludedStride = 0);

    // The region's pixels in [x0, x1] of row y start the flood (outside ones are ignored).
    void seedRow(int y, int x0, int x1);
    // Floods from every seed given so far.
    void run();

    // The flooded pixels of row y from x = 64 i on, for a row the flood read (rowRead): bit k is
    // pixel 64 i + k.
    std::uint64_t flooded(int y, int i) const {
        return m_inside[index(y, i)] & ~m_rest[index(y, i)];
    }
    // Whether the flood read row y of the page at all (it holds no flooded pixel otherwise).
    bool rowRead(int y) const { return m_classified[size_t(bandOf(y))] != 0; }
    int words() const { return m_words; }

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
    void readBandOf(int y) {
        if (!m_classified[size_t(bandOf(y))]) [[unlikely]]
            classifyBand(bandOf(y));
    }

    const quint32* m_bits = nullptr;
    qsizetype m_pixelStride = 0;
    int m_width = 0, m_height = 0, m_words = 0;
    Test m_test = Test::Equal;
    quint32 m_value = 0;
    const std::uint64_t* m_excluded = nullptr;
    int m_excludedStride = 0;
    int m_stride = 0; // words per row of m_rest
    // The region's pixels as read, and those the flood has not reached: (h + 2) rows of
    // m_stride words each. A flooded run leaves m_rest whole, so the runs left are the
    // region's own.
    std::vector<std::uint64_t> m_inside, m_rest;
    std::vector<std::uint8_t> m_classified; // per band
    std::vector<Pending> m_stack;
};

} // namespace canvas
