#!/usr/bin/env bash
# Usage: fuzz/run.sh TARGET [MINUTES]
# Runs one fuzz target for a while: fuzz/run.sh TARGET MINUTES (TARGET as pack_reader, unpacker,
# settings, page_loader). Starts from the committed seeds; what it finds new goes to
# build-fuzz/corpus/TARGET, a crashing input to build-fuzz/artifacts/. Prints the executions.
. "$(dirname "$0")/../scripts/help.sh"
set -eu
cd "$(dirname "$0")/.."
target=${1:?usage: fuzz/run.sh TARGET MINUTES}
minutes=${2:-10}
build=${FUZZ_BUILD_DIR:-build-fuzz}
fuzz/build.sh
work="$build/corpus/$target"
mkdir -p "$work" "$build/artifacts"
# The targets write files; a memory file system keeps the syncs cheap.
[ -d /dev/shm ] && export TMPDIR=/dev/shm
exec "$build/fuzz/fuzz_$target" "$work" "fuzz/corpus/$target" \
    -max_total_time=$((minutes * 60)) -rss_limit_mb=2048 -timeout=30 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$target-"
