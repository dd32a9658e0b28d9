#pragma once
// A property of the code under test that failed: abort, so libFuzzer keeps the input.
#include <cstdlib>

inline void check(bool condition) {
    if (!condition)
        std::abort();
}
