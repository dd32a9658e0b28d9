#pragma once
// The one uniform generator of the program. Handlers re-seed it from the clock right before their
// random work; tests seed it with a fixed value and reseedFromClock() then keeps that sequence.
#include <cstdint>
#include <random>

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

private:
    std::mt19937_64 m_engine{5489u};
    bool m_fixed = false;
};

} // namespace core
