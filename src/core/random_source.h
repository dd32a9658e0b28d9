#pragma once
// The one uniform generator of the program. Handlers re-seed it from the clock right before their
// random work; tests seed it with a fixed value and reseedFromClock() then keeps that sequence.
#include <cstdint>
#include <random>
#include <span>

namespace core {

class RandomSource {
public:
    static RandomSource& instance();

    void reseedFromClock();
    void setFixedSeed(std::uint64_t seed); // for tests: clock reseeds are ignored from now on
    void clearFixedSeed();

    // Uniform integer in [0, bound); bound must be positive.
    int below(int bound);
    // Uniform in [0, 1), never 1.
    double unit() { return double(m_engine() >> 11) * 0x1.0p-53; }

    // Uniform integers in [0, bound) for a whole buffer, as fast as the engine allows: each 64-bit
    // draw gives eight values below 17, four below 1025, two above (Lemire's multiply-and-shift,
    // with rejection, so exactly uniform). A bound of 0 gives zeros. For per-pixel work, where
    // below() costs too much.
    void fillBelow(std::span<std::uint32_t> out, std::uint32_t bound);

private:
    std::mt19937_64 m_engine{5489u};
    bool m_fixed = false;
};

} // namespace core
