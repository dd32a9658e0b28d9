#include "core/random_source.h"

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

} // namespace core
