#!/bin/sh
# Usage: tools/artgen/contact_sheet.sh [--textures | --stamps] ART_FOLDER SHEET.png [GROUP_GLOB]
# Lays pictures out on one sheet, enlarged, to look at after a change:
#   tools/artgen/contact_sheet.sh resources/art /tmp/art_sheet.png [GROUP_GLOB]
#   tools/artgen/contact_sheet.sh --textures resources/art /tmp/textures.png
#       every texture repeated 4 x 4, so a seam shows as a line through the middle
#   tools/artgen/contact_sheet.sh --stamps resources/art /tmp/stamps.png
#       each stamp set on white and on a coloured ground, turned by a few angles, as the
#       stamp tool prints them, and the set thumbnails
. "$(dirname "$0")/../../scripts/help.sh"
set -eu
mode=plain
case "${1:-}" in
--textures | --stamps)
    mode=${1#--}
    shift
    ;;
esac
folder=$1
sheet=$2
glob=${3:-*}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

case $mode in
plain)
    cd "$folder"
    montage -background '#d8e0e8' -label '%f' -pointsize 11 -geometry '+6+6' -tile 6x \
        -filter point -resize 200% $glob.png "$sheet"
    ;;
textures)
    for f in "$folder"/textures/tex*.png; do
        name=$(basename "$f" .png)
        convert -size 600x600 "tile:$f" "$work/$name.png"
    done
    montage -background '#d8e0e8' -label '%t' -pointsize 14 -geometry '300x300+6+6' -tile 8x \
        "$work"/tex*.png "$sheet"
    ;;
stamps)
    for set in 1 2 3 4 5 6 7 8; do
        for ground in white '#3aa0f0'; do
            row=$work/set${set}_$(echo "$ground" | tr -d '#').png
            turned=""
            angle=0
            for f in "$folder"/stamps/set$set/*.png; do
                out=$work/t_$(basename "$f")
                convert -background none "$f" -rotate "$angle" -background "$ground" \
                    -gravity center -extent 170x170 -flatten "$out"
                turned="$turned $out"
                angle=$(((angle + 35) % 360))
            done
            # shellcheck disable=SC2086
            montage -background "$ground" -geometry '+2+2' -tile x1 $turned "$row"
            rm -f $turned
        done
        convert "$work/set${set}_white.png" "$work/set${set}_3aa0f0.png" -background white \
            -gravity west -append "$work/row$set.png"
        rm -f "$work/set${set}_white.png" "$work/set${set}_3aa0f0.png"
    done
    montage -background '#d8e0e8' -geometry '+4+4' -tile 8x1 "$folder"/stamps/thumbs/set*.png \
        "$work/thumbs.png"
    convert -background '#d8e0e8' "$work"/row?.png "$work/thumbs.png" -gravity west -append \
        "$sheet"
    ;;
esac
