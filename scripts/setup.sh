#!/usr/bin/env bash
# Usage: scripts/setup.sh
# Installs the Debian packages that the build, the tests and the benchmarks need; only the
# missing ones, so a second run installs nothing. Uses sudo when not run as root.
. "$(dirname "$0")/help.sh"
set -eu
packages=(
    cmake ninja-build g++ pkg-config clang-format
    qt6-base-dev qt6-multimedia-dev qt6-image-formats-plugins libqt6svg6 liblz4-dev
    # the child lock holds the pointer and the keyboard through the X server (XCB)
    libxcb1-dev
    # the statistics chart
    qt6-charts-dev
    # JPEG pages decode through libjpeg-turbo's own API; Russian for Qt's standard dialogs
    libturbojpeg0-dev qt6-translations-l10n
    # colouring pages made from photos: OpenCV's core and image processing
    libopencv-imgproc-dev
    # films of the colourings: H.264 in MP4 through FFmpeg's libraries (libx264 inside Debian's
    # libavcodec), animated WebP through libwebp, the film's own packing through zlib
    libavcodec-dev libavformat-dev libswscale-dev libwebp-dev zlib1g-dev
    # tests: real X server with a window manager for screenshots and the end-to-end walk, real
    # audio through a private PulseAudio, PDF printing; setxkbmap gives the walk a keymap with
    # the Russian letters it types
    xvfb xauth xdotool openbox x11-apps x11-xkb-utils imagemagick poppler-utils pulseaudio
    pulseaudio-utils
    fonts-noto-color-emoji fonts-dejavu-core e2fsprogs
    # the child lock's walk: a close through the window manager, two monitors, the gate's sum
    # read through the clipboard
    wmctrl x11-xserver-utils x11-utils xclip
    # the desktop install's checks: the menu entry, the AppStream metadata, the .deb
    desktop-file-utils appstream lintian dpkg-dev man-db gzip
    # the clip generators (tools/clips/): the words spoken by espeak-ng, cleaned and checked by sox
    espeak-ng sox
    # the benchmarks compare against OpenCV; the page generator's checks use it too; the photo
    # page is timed on photographs of mate-backgrounds
    python3 python3-opencv python3-numpy libbenchmark-dev mate-backgrounds
    # the film export's benchmark runs the ffmpeg program on the same pictures
    ffmpeg
    # the fuzz targets (fuzz/): clang with libFuzzer and the sanitizers' run-time
    clang libclang-rt-14-dev
    # the web site (src/site/): its HTTP server, password hashes, Qt SQL on SQLite and
    # PostgreSQL; its tests start a private PostgreSQL 15 and look at the pages in Chromium (the
    # film tests play an exported MP4 in Chromium's <video> element)
    libcpp-httplib-dev libsodium-dev libqt6sql6-sqlite libqt6sql6-psql postgresql chromium
    # the site serves HTTP through Boost.Asio and Boost.Beast (header-only); its benchmark
    # (bench/site) loads it with wrk beside nginx serving the same bytes
    libboost-dev wrk nginx
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
$sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq "${missing[@]}"
