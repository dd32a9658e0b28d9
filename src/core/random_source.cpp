#include "core/random_source.h"

#include <algorithm>
#include <chrono>

namespace core {

RandomSource& RandomSource::instance() {
    static RandomSource source;
    return source;
}

void RandomSource::reseedFromClock() {
    if (!m_fixed)
        m_engine.seed(std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()));
}

void RandomSource::setFixedSeed(std::uint64_t seed) {
    m_engine.seed(seed);
    m_fixed = true;
}

void RandomSource::clearFixedSeed() {
    m_fixed = false;
}

int RandomSource::below(int bound) {
    return int(std::uniform_int_distribution<std::int64_t>(0, bound - 1)(m_engine));
}

namespace {

// A chunk r of `Bits` random bits maps to (r * bound) >> Bits. The low bits of the product fall
// below 2^Bits mod bound for exactly the chunks that would make some results more likely than
// others; those are drawn again. Every result is written and kept only when accepted, so the
// loop has no branch to mispredict.
template <int Bits, typename Engine>
void fillFromChunks(Engine& engine, std::span<std::uint32_t> out, std::uint32_t bound) {
    constexpr std::uint64_t mask = (std::uint64_t(1) << Bits) - 1;
    constexpr int perDraw = 64 / Bits;
    const std::uint64_t reject = (mask + 1 - bound) % bound;
    const std::size_t n = out.size();
    std::size_t i = 0;
    while (i + perDraw <= n) {
        std::uint64_t draw = engine();
        for (int k = 0; k < perDraw; ++k, draw >>= Bits) {
            const std::uint64_t m = (draw & mask) * bound;
            out[i] = std::uint32_t(m >> Bits);
            i += (m & mask) >= reject;
        }
    }
    while (i < n) {
        std::uint64_t draw = engine();
        for (int k = 0; k < perDraw && i < n; ++k, draw >>= Bits) {
            const std::uint64_t m = (draw & mask) * bound;
            out[i] = std::uint32_t(m >> Bits);
            i += (m & mask) >= reject;
        }
    }
}

} // namespace

void RandomSource::fillBelow(std::span<std::uint32_t> out, std::uint32_t bound) {
    if (bound == 0) {
        std::fill(out.begin(), out.end(), 0u);
        return;
    }
    // Small bounds take more values from each draw; a chunk is redrawn at most 1 time in 28
    // (bound 13 in 8 bits), 1 in 64 for 16 bits.
    if (bound <= 16)
        fillFromChunks<8>(m_engine, out, bound);
    else if (bound <= 1024)
        fillFromChunks<16>(m_engine, out, bound);
    else
        fillFromChunks<32>(m_engine, out, bound);
}

} // namespace core
