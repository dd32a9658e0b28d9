#include "canvas/outline_mask.h"

#include <algorithm>
#include <bit>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace canvas {

namespace {

constexpr quint32 PureBlack = 0xFF000000u;

// The bits of 64 pixels (fewer at the row's end) that are pure black, whatever their alpha.
OutlineMask::Word blackBits(const quint32* px, int n) {
    OutlineMask::Word bits = 0;
    int i = 0;
#ifdef __SSE2__
    const __m128i rgb = _mm_set1_epi32(0x00FFFFFF), zero = _mm_setzero_si128();
    for (; i + 4 <= n; i += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(px + i));
        const int m =
            _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(v, rgb), zero)));
        bits |= OutlineMask::Word(unsigned(m)) << i;
    }
#endif
    for (; i < n; ++i)
        bits |= OutlineMask::Word((px[i] & 0x00FFFFFFu) == 0) << i;
    return bits;
}

} // namespace

OutlineMask OutlineMask::of(const QImage& source) {
    const QImage page =
        source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_ARGB32
            ? source
            : source.convertToFormat(QImage::Format_RGB32);
    OutlineMask mask;
    mask.m_width = page.width();
    mask.m_height = page.height();
    mask.m_words = (page.width() + 63) / 64;
    mask.m_bits.assign(size_t(mask.m_words) * size_t(mask.m_height), 0);
    Word any = 0;
    for (int y = 0; y < mask.m_height; ++y) {
        const auto* px = reinterpret_cast<const quint32*>(page.constScanLine(y));
        Word* out = mask.m_bits.data() + qsizetype(y) * mask.m_words;
        for (int k = 0; k < mask.m_words; ++k) {
            out[k] = blackBits(px + k * 64, std::min(64, mask.m_width - k * 64));
            any |= out[k];
        }
    }
    mask.m_any = any != 0;
    return mask;
}

OutlineMask OutlineMask::halfTurned() const {
    OutlineMask turned;
    turned.m_width = m_width;
    turned.m_height = m_height;
    turned.m_words = m_words;
    turned.m_any = m_any;
    turned.m_bits.assign(m_bits.size(), 0);
    // An outline is a small part of a page: only its set bits are moved.
    for (int y = 0; y < m_height; ++y) {
        const Word* from = row(y);
        Word* to = turned.m_bits.data() + qsizetype(m_height - 1 - y) * m_words;
        for (int k = 0; k < m_words; ++k)
            for (Word bits = from[k]; bits; bits &= bits - 1) {
                const int x = m_width - 1 - (k * 64 + std::countr_zero(bits));
                to[x >> 6] |= Word(1) << (x & 63);
            }
    }
    return turned;
}

namespace {

// Pixels i < n of a row become `colour`, but those whose bit i of `keep` is set and that are
// still pure black. Four at a time: the bits pick a lane mask, black is one compare.
void paintAround(quint32* row, int n, OutlineMask::Word keep, quint32 colour) {
    int i = 0;
#ifdef __SSE2__
    alignas(16) static constexpr quint32 Lanes[16][4] = {
        {0, 0, 0, 0},     {~0u, 0, 0, 0},     {0, ~0u, 0, 0},     {~0u, ~0u, 0, 0},
        {0, 0, ~0u, 0},   {~0u, 0, ~0u, 0},   {0, ~0u, ~0u, 0},   {~0u, ~0u, ~0u, 0},
        {0, 0, 0, ~0u},   {~0u, 0, 0, ~0u},   {0, ~0u, 0, ~0u},   {~0u, ~0u, 0, ~0u},
        {0, 0, ~0u, ~0u}, {~0u, 0, ~0u, ~0u}, {0, ~0u, ~0u, ~0u}, {~0u, ~0u, ~0u, ~0u}};
    const __m128i paint = _mm_set1_epi32(int(colour)), rgb = _mm_set1_epi32(0x00FFFFFF);
    for (; i + 4 <= n; i += 4) {
        auto* p = reinterpret_cast<__m128i*>(row + i);
        const __m128i px = _mm_loadu_si128(p);
        const __m128i lane =
            _mm_load_si128(reinterpret_cast<const __m128i*>(Lanes[(keep >> i) & 15]));
        const __m128i kept =
            _mm_and_si128(lane, _mm_cmpeq_epi32(_mm_and_si128(px, rgb), _mm_setzero_si128()));
        _mm_storeu_si128(p, _mm_or_si128(_mm_and_si128(kept, px), _mm_andnot_si128(kept, paint)));
    }
#endif
    for (; i < n; ++i)
        if (!(keep >> i & 1) || (row[i] & 0x00FFFFFFu))
            row[i] = colour;
}

} // namespace

void fillRowUnder(QImage& page, int y, int x0, int x1, quint32 colour, const OutlineMask* keep) {
    auto* row = reinterpret_cast<quint32*>(page.scanLine(y));
    colour |= PureBlack;
    if (!keep) {
        std::fill(row + x0, row + x1 + 1, colour);
        return;
    }
    // A word of the mask at a time: most hold no outline and are filled whole.
    const OutlineMask::Word* bits = keep->row(y);
    for (int x = x0; x <= x1;) {
        const int end = std::min(x1, (x | 63)); // the last pixel of this word's part
        const int n = end - x + 1;
        OutlineMask::Word m = bits[x >> 6] >> (x & 63);
        if (n < 64)
            m &= (OutlineMask::Word(1) << n) - 1;
        if (m)
            paintAround(row + x, n, m, colour);
        else
            std::fill(row + x, row + end + 1, colour);
        x = end + 1;
    }
}

} // namespace canvas
