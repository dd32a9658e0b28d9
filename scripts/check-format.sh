#!/usr/bin/env bash
# Usage: scripts/check-format.sh
# Fails when a C++ file of the repository is not formatted with the repository's .clang-format.
. "$(dirname "$0")/help.sh"
set -eu
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if ! clang-format --dry-run -Werror "${files[@]}"; then
    echo "check-format: run clang-format -i on the files above" >&2
    exit 1
fi
echo "check-format: ${#files[@]} files formatted"
