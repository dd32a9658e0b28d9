#!/usr/bin/env bash
# Every tool of the project answers --help with its usage (English or Russian), exit code 0, and
# writes nothing: not in the folder it runs in, not in the home folder, wherever --help stands
# among the arguments.
# Usage: help_check.sh SOURCE_DIR ARTGEN PAK BENCH CLIP_PLAY BENCH_STARTUP BENCH_STARTUP_WINDOW
#        [BENCH_SOUND] (built where Google Benchmark is installed)
set -u
source=$1 artgen=$2 pak=$3 bench=$4 clip_play=$5 startup=$6 startup_window=$7 sound=${8:-}
python=/usr/bin/python3
commands=(
    "$artgen --help"
    "$artgen OUT --help"
    "$pak --help"
    "$pak extract PACK.pak OUT --help"
    "$pak create PACK.pak --help"
    "$bench --help"
    "$bench fill --image PAGE.png --out OUT.png --help"
    "$clip_play --help"
    "$startup --help"
    "$startup_window --help"
    "$startup --cpu --help"
    "$startup_window many --cpu --help"
    "$python $source/bench/canvas/compare_opencv.py --help"
    "$python $source/bench/canvas/make_gap_pages.py --help"
    "$python $source/tools/clips/make_clips.py --help"
    "$python $source/tools/clips/make_page_clips.py --help"
    "$python $source/tools/clips/make_page_clips.py PACK.pak --help"
    "$python $source/tools/pages/make_pages.py --help"
    "$python $source/tools/pages/sheet.py --help"
    "$source/tools/artgen/contact_sheet.sh --help"
    "$source/scripts/check-format.sh --help"
    "$python $source/scripts/check-layers.py --help"
    "$source/scripts/run.sh --help"
    "$source/scripts/screenshot.sh --help"
    "$source/scripts/setup.sh --help"
    "$source/scripts/test.sh --help"
    "$source/scripts/with-pulse.sh --help"
    "$source/fuzz/build.sh --help"
    "$source/fuzz/replay.sh --help"
    "$source/fuzz/run.sh --help"
)
[ -n "$sound" ] && commands+=("$sound --help")
failed=0
for command in "${commands[@]}"; do
    work=$(mktemp -d)
    mkdir "$work/here" "$work/home"
    out=$(cd "$work/here" && HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
        XDG_CACHE_HOME="$work/home/.cache" XDG_DATA_HOME="$work/home/.local/share" \
        timeout 120 $command 2>&1)
    code=$?
    written=$(find "$work/here" "$work/home" -mindepth 1 | head -5)
    if [ $code -ne 0 ] || ! grep -qiE "usage|Использование" <<<"$out" || [ -n "$written" ]; then
        echo "FAILED: $command (exit $code)"
        echo "$out" | head -5
        [ -n "$written" ] && echo "wrote: $written"
        failed=1
    fi
    rm -rf "$work"
done
[ $failed = 0 ] && echo "help_check: ${#commands[@]} commands answered --help and wrote nothing"
exit $failed
