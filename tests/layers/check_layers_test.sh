#!/usr/bin/env bash
# The layer check on the real tree and on copies of it with one include planted against the
# README's layers (or within them): each case says whether the check must fail, and the fault
# it must name.
# Usage: check_layers_test.sh SOURCE_DIR
set -u
source=$1
python=/usr/bin/python3
check="$python $source/scripts/check-layers.py"
work=$(mktemp -d "${TMPDIR:-/tmp}/layers.XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0

if ! out=$($check "$source" 2>&1); then
    echo "FAIL: the tree as it stands: $out"
    failed=1
fi

# file | line planted at its top | expected: "ok" or the text the fault must contain
cases=(
    'canvas/page.cpp|#include "app/main_window.h"|src/canvas/page.cpp:1: canvas includes app/'
    'sound/speech.cpp|#include "panel/tools.h"|sound includes panel/'
    'site/store.cpp|#include "online/fetch.h"|site includes online/'
    'library/album.h|#  include <film/film.h>|library includes film/'
    'app/program.cpp|#include "canvas/page.h"|ok'
    'film/film.cpp|#include "core/error.h"|ok'
    'canvas/page.cpp|// #include "app/main_window.h" was here|ok'
    'zoom/view.h|#include "canvas/page.h"|src/zoom/ is not in the README'"'"'s layers'
)
for case in "${cases[@]}"; do
    IFS='|' read -r file line expected <<<"$case"
    tree="$work/tree"
    rm -rf "$tree"
    mkdir -p "$tree"
    cp "$source/README.md" "$tree/"
    cp -r "$source/src" "$tree/"
    mkdir -p "$(dirname "$tree/src/$file")"
    { echo "$line"; cat "$tree/src/$file" 2>/dev/null; } >"$tree/new"
    mv "$tree/new" "$tree/src/$file"
    out=$($check "$tree" 2>&1)
    status=$?
    if [ "$expected" = ok ]; then
        [ $status -eq 0 ] || { echo "FAIL: $file with '$line' should pass: $out"; failed=1; }
    elif [ $status -eq 0 ]; then
        echo "FAIL: $file with '$line' passed"
        failed=1
    elif ! grep -qF -- "$expected" <<<"$out"; then
        echo "FAIL: $file with '$line' did not say '$expected': $out"
        failed=1
    fi
done
[ $failed -eq 0 ] && echo "check-layers: every case as expected"
exit $failed
