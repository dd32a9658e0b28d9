#include "library/small_parts.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace library {

namespace {

// One run of a row's pixels of one kind: [x0, x1) of row y, and its part's index while the parts
// are joined.
struct Run {
    int y, x0, x1;
    int parent;
};

// Bit k tells whether p[k] is non-zero, for 64 bytes.
inline std::uint64_t nonZero64(const uchar* p) {
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    std::uint64_t bits = 0;
    for (int k = 0; k < 4; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        bits |= std::uint64_t(unsigned(~_mm_movemask_epi8(_mm_cmpeq_epi8(v, zero)) & 0xFFFF))
                << (16 * k);
    }
    return bits;
#else
    std::uint64_t bits = 0;
    for (int k = 0; k < 64; ++k)
        bits |= std::uint64_t(p[k] != 0) << k;
    return bits;
#endif
}

// The runs of row y whose pixels are non-zero (or zero, for `nonZero` false), appended.
void rowRuns(const uchar* row, int w, int y, bool nonZero, std::vector<Run>& runs) {
    int open = -1; // where the run being read started
    for (int x0 = 0; x0 < w; x0 += 64) {
        const int n = std::min(64, w - x0);
        std::uint64_t bits = 0;
        if (n == 64) {
            bits = nonZero64(row + x0);
        } else {
            for (int k = 0; k < n; ++k)
                bits |= std::uint64_t(row[x0 + k] != 0) << k;
        }
        if (!nonZero)
            bits = ~bits;
        if (n < 64)
            bits &= (std::uint64_t(1) << n) - 1;
        // Transitions from one kind to the other, one a step.
        int k = 0;
        while (k < n) {
            if (open < 0) {
                const std::uint64_t ahead = bits >> k;
                if (!ahead)
                    break;
                k += std::countr_zero(ahead);
                open = x0 + k;
            }
            const std::uint64_t rest = ~bits >> k;
            if (!rest || k + std::countr_zero(rest) >= n)
                break; // the run goes on into the next word
            k += std::countr_zero(rest);
            runs.push_back({y, open, x0 + k, -1});
            open = -1;
        }
    }
    if (open >= 0)
        runs.push_back({y, open, w, -1});
}

int root(std::vector<Run>& runs, int i) {
    while (runs[size_t(i)].parent != i) {
        runs[size_t(i)].parent = runs[size_t(runs[size_t(i)].parent)].parent; // halving
        i = runs[size_t(i)].parent;
    }
    return i;
}

} // namespace

// The parts are found over runs of rows: a page of outlines has few runs, and each is joined to
// the runs of the row above that it touches.
void dropSmallParts(uchar* mask, int w, int h, qsizetype stride, int connectivity, int minArea,
                    bool nonZero, uchar value) {
    const auto rowOf = [&](int y) { return mask + y * stride; };
    const int reach = connectivity == 8 ? 1 : 0; // runs touch diagonally too
    thread_local std::vector<Run> runs;
    runs.clear();
    size_t above = 0; // the first run of the row above
    for (int y = 0; y < h; ++y) {
        const size_t first = runs.size();
        rowRuns(rowOf(y), w, y, nonZero, runs);
        size_t a = above;
        for (size_t i = first; i < runs.size(); ++i) {
            Run& run = runs[i];
            run.parent = int(i);
            // Runs of the row above that end before this one starts cannot touch a later one.
            while (a < first && runs[a].x1 + reach <= run.x0)
                ++a;
            for (size_t b = a; b < first && runs[b].x0 <= run.x1 - 1 + reach; ++b) {
                const int p = root(runs, int(b)), q = root(runs, int(i));
                if (p != q)
                    runs[size_t(std::max(p, q))].parent = std::min(p, q);
            }
        }
        above = first;
    }
    thread_local std::vector<int> area;
    area.assign(runs.size(), 0);
    for (size_t i = 0; i < runs.size(); ++i) {
        runs[i].parent = root(runs, int(i));
        area[size_t(runs[i].parent)] += runs[i].x1 - runs[i].x0;
    }
    for (size_t i = 0; i < runs.size(); ++i)
        if (area[size_t(runs[i].parent)] < minArea)
            std::fill(rowOf(runs[i].y) + runs[i].x0, rowOf(runs[i].y) + runs[i].x1, value);
}

} // namespace library
