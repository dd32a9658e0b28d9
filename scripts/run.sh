#!/usr/bin/env bash
# Usage: scripts/run.sh
# Installs what is missing, builds the release program and starts it.
. "$(dirname "$0")/help.sh"
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-release
exec build-release/bin/raskraska
