#!/usr/bin/env bash
# Usage: fuzz/build.sh
# Builds the fuzz targets with clang into build-fuzz/ (only the sources they test).
. "$(dirname "$0")/../scripts/help.sh"
set -eu
cd "$(dirname "$0")/.."
build=${FUZZ_BUILD_DIR:-build-fuzz}
if [ ! -f "$build/CMakeCache.txt" ]; then
    CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DRASKRASKA_FUZZ=ON >/dev/null
fi
cmake --build "$build" --target fuzz
