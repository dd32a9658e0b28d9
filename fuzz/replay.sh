#!/usr/bin/env bash
# Usage: fuzz/replay.sh
# Builds the fuzz targets and runs each over its committed seed corpus once: any crash, leak,
# sanitizer report or broken property fails. Takes seconds once built.
. "$(dirname "$0")/../scripts/help.sh"
set -eu
cd "$(dirname "$0")/.."
fuzz/build.sh
build=${FUZZ_BUILD_DIR:-build-fuzz}
for corpus in fuzz/corpus/*/; do
    target=fuzz_$(basename "$corpus")
    if ! log=$("$build/fuzz/$target" -rss_limit_mb=2048 -timeout=30 "$corpus"* 2>&1); then
        echo "$log" | tail -n 40
        echo "$target FAILED"
        exit 1
    fi
    echo "$target: $(echo "$log" | grep -c '^Executed') inputs, all held"
done
