#!/usr/bin/env bash
# Usage: scripts/test.sh
# Installs what is missing, builds everything and runs every test headless, as many at once as
# the machine has cores (JOBS picks another number). Each test keeps to its own folders, ports,
# X server and, where it records sound, sound server; one that needs something to itself says so
# with RESOURCE_LOCK.
# BUILD_DIR picks the build folder; BUILD_TYPE the CMake build type (RelWithDebInfo); SANITIZE=1
# builds with AddressSanitizer and UBSan.
. "$(dirname "$0")/help.sh"
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh
build=${BUILD_DIR:-build-test}
sanitize=OFF
[ "${SANITIZE:-0}" = 1 ] && sanitize=ON
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" \
    -DRASKRASKA_SANITIZE=$sanitize >/dev/null
cmake --build "$build"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
cd "$build"
exec ../scripts/with-pulse.sh ctest --output-on-failure --timeout 600 -j "${JOBS:-$(nproc)}"
