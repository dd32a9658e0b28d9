#!/usr/bin/env bash
# Usage: scripts/screenshot.sh PROGRAM OUT.png [SECONDS] [WIDTHxHEIGHT]
# Starts the program under a private X server, waits, saves a screenshot of the whole screen.
. "$(dirname "$0")/help.sh"
set -eu
program=$1 out=$2 wait=${3:-4} size=${4:-1920x1080}
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $app $xvfb 2>/dev/null' EXIT
sleep 1
DISPLAY=$display QT_QPA_PLATFORM=xcb "$program" >/dev/null 2>&1 &
app=$!
sleep "$wait"
DISPLAY=$display import -window root "$out"
