#include "canvas/bit_flood.h"

#include <algorithm>
#include <bit>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace canvas {

namespace {

constexpr quint32 Opaque = 0xFF000000u;
constexpr std::uint64_t Low = 1, High = std::uint64_t(1) << 63;

// The runs of `mask` that hold a bit of `seeds` (seeds lie inside mask). Upwards the carry of
// an addition runs from each seed to the top of its run; downwards there is no carry, so the
// bits spread by doubling distances, held back wherever the mask has a gap.
inline std::uint64_t spread(std::uint64_t mask, std::uint64_t seeds) {
    std::uint64_t g = (((mask + seeds) ^ mask) & mask) | seeds;
    std::uint64_t p = mask;
    g |= p & (g >> 1);
    p &= p >> 1;
    g |= p & (g >> 2);
    p &= p >> 2;
    g |= p & (g >> 4);
    p &= p >> 4;
    g |= p & (g >> 8);
    p &= p >> 8;
    g |= p & (g >> 16);
    p &= p >> 16;
    g |= p & (g >> 32);
    return g;
}

// Bit k tells whether px[k] is in the region, for n <= 64 pixels.
std::uint64_t classifyPixels(const quint32* px, int n, BitFlood::Test test, quint32 value) {
    std::uint64_t bits = 0;
    int k = 0;
#ifdef __SSE2__
    // Sixteen pixels' 32-bit answers narrowed to sixteen bytes, read off in one movemask.
    const __m128i want = _mm_set1_epi32(int(value));
    const __m128i alpha = _mm_set1_epi32(int(Opaque));
    const bool equal = test == BitFlood::Test::Equal;
    auto in4 = [&](int at) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(px + at));
        const __m128i same = _mm_cmpeq_epi32(v, want);
        return equal ? same
                     : _mm_andnot_si128(same, _mm_cmpeq_epi32(_mm_and_si128(v, alpha), alpha));
    };
    for (; k + 16 <= n; k += 16) {
        const __m128i lo = _mm_packs_epi32(in4(k), in4(k + 4));
        const __m128i hi = _mm_packs_epi32(in4(k + 8), in4(k + 12));
        bits |= std::uint64_t(unsigned(_mm_movemask_epi8(_mm_packs_epi16(lo, hi)))) << k;
    }
#endif
    for (; k < n; ++k) {
        const bool in =
            test == BitFlood::Test::Equal ? px[k] == value : px[k] != value && px[k] >= Opaque;
        bits |= std::uint64_t(in) << k;
    }
    return bits;
}

} // namespace

void BitFlood::start(const QImage& page, Test test, quint32 value, const std::uint64_t* excluded,
                     int excludedStride) {
    m_excluded = excluded;
    m_excludedStride = excludedStride;
    m_bits = reinterpret_cast<const quint32*>(page.constBits());
    m_pixelStride = page.bytesPerLine() / 4;
    m_width = page.width();
    m_height = page.height();
    m_words = (m_width + 63) / 64;
    m_test = test;
    m_value = value;
    m_stride = m_words + 2;
    // Only words of bands read in are looked at, but for the frame, which must be empty.
    const size_t words = size_t(m_height + 2) * size_t(m_stride);
    m_inside.resize(words);
    m_rest.resize(words);
    std::fill_n(m_rest.begin(), m_stride, 0);
    std::fill_n(m_rest.end() - m_stride, m_stride, 0);
    for (int y = 0; y < m_height; ++y) {
        m_rest[index(y, -1)] = 0;
        m_rest[index(y, m_words)] = 0;
    }
    m_classified.assign(size_t(bandOf(m_height) + 1), 0);
    m_stack.clear();
    m_stack.reserve(1024);
}

std::uint64_t BitFlood::classify(int y, int i) const {
    return classifyPixels(m_bits + y * m_pixelStride + i * 64, std::min(64, m_width - i * 64),
                          m_test, m_value);
}

// The band's rows of the page, each read through once.
void BitFlood::classifyBand(int band) {
    m_classified[size_t(band)] = 1;
    const int y0 = std::max(band * BandRows - 1, 0);
    const int y1 = std::min((band + 1) * BandRows - 1, m_height);
    for (int y = y0; y < y1; ++y) {
        std::uint64_t* inside = &m_inside[index(y, 0)];
        std::uint64_t* rest = &m_rest[index(y, 0)];
        if (m_excluded) {
            const std::uint64_t* out = m_excluded + size_t(y) * size_t(m_excludedStride);
            for (int i = 0; i < m_words; ++i)
                inside[i] = rest[i] = classify(y, i) & ~out[i];
        } else {
            for (int i = 0; i < m_words; ++i)
                inside[i] = rest[i] = classify(y, i);
        }
    }
}

inline std::uint64_t& BitFlood::ready(int y, int i) {
    const int band = bandOf(y);
    if (!m_classified[size_t(band)]) [[unlikely]]
        classifyBand(band);
    return m_rest[index(y, i)];
}

void BitFlood::seedRow(int y, int x0, int x1) {
    x0 = std::max(x0, 0);
    x1 = std::min(x1, m_width - 1);
    if (y < 0 || y >= m_height || x0 > x1)
        return;
    for (int i = x0 / 64; i <= x1 / 64; ++i) {
        const int lo = std::max(x0 - i * 64, 0), hi = std::min(x1 - i * 64, 63);
        const std::uint64_t range = (~std::uint64_t(0) >> (63 - hi)) & (~std::uint64_t(0) << lo);
        if (const std::uint64_t seeds = ready(y, i) & range)
            m_stack.push_back({seeds, y, i, 1}); // the walk hands the row above back itself
    }
}

void BitFlood::run() {
    const qsizetype rowWords = m_stride;
    while (!m_stack.empty()) {
        const Pending p = m_stack.back();
        m_stack.pop_back();
        // Follows the region row after row one way, as far as it goes on; what it gains
        // sideways and behind waits on the stack. Rows are read in before the walk enters them,
        // so the words beside and ahead are ready.
        int y = p.y;
        const int i = p.i, dy = p.dy;
        const qsizetype step = dy * rowWords;
        const int bandEdge = dy > 0 ? 0 : BandRows - 1; // (y + 1) mod BandRows on entering a band
        std::uint64_t* rest = &m_rest[index(y, i)];
        std::uint64_t seeds = p.seeds & *rest;
        bool fromBehind = false; // the seeds came from the row behind
        while (seeds) {
            const std::uint64_t r = *rest;
            // Down a corridor the row below is the same run again: nothing to spread, and
            // nothing new to hand back to the row the seeds came from.
            const bool grows = ((seeds << 1) | (seeds >> 1)) & r & ~seeds;
            const std::uint64_t g = grows ? spread(r, seeds) : seeds;
            *rest = r & ~g;
            if ((g & High) && (rest[1] & Low))
                m_stack.push_back({Low, y, i + 1, dy});
            if ((g & Low) && (rest[-1] & High))
                m_stack.push_back({High, y, i - 1, dy});
            if (grows || !fromBehind)
                if (const std::uint64_t b = g & ready(y - dy, i))
                    m_stack.push_back({b, y - dy, i, -dy});
            y += dy;
            rest += step;
            if (((y + 1) & (BandRows - 1)) == bandEdge) [[unlikely]]
                readBandOf(y);
            seeds = g & *rest;
            fromBehind = true;
        }
    }
}

} // namespace canvas
