#!/usr/bin/env bash
# Installs what is missing, builds the web site and starts it on http://127.0.0.1:8080 with SQLite
# in ~/.local/share/raskraska-site/, offering the sample page packs. Options go on to
# raskraska-site: "scripts/site.sh --set-password" sets the password of /admin first.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-release --target raskraska-site
exec build-release/bin/raskraska-site --packs "$PWD/resources/pak" "$@"
