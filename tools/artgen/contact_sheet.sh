#!/bin/sh
# Lays every picture of a folder out on one sheet, enlarged, to look at after a change:
#   tools/artgen/contact_sheet.sh resources/art /tmp/art_sheet.png [GROUP_GLOB]
set -eu
folder=$1
sheet=$2
glob=${3:-*}
cd "$folder"
montage -background '#d8e0e8' -label '%f' -pointsize 11 -geometry '+6+6' -tile 6x \
    -filter point -resize 200% $glob.png "$sheet"
