#!/usr/bin/env bash
# Installs the built program into a temporary DESTDIR as a package would, validates the menu
# entry, the AppStream metadata and the manual pages, then runs the installed program on a private
# X server from a prefix it cannot write to: it must show a page from the installed packs and, when
# told to stop, keep its settings in the user's data folder. With --deb it also builds the .deb and
# runs lintian on it.
#   tests/install/check_install.sh BUILD_DIR [--deb]
set -euo pipefail
build=$(cd "$1" && pwd)
deb=${2:-}
work=$(mktemp -d /tmp/raskraska-install-XXXXXX)
root=$work/root
locked=""
xvfb=""
app=""
cleanup() {
    [ -n "$app" ] && kill -9 "$app" 2>/dev/null || true
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
    case "$locked" in
        chattr) chattr -R -i "$root" 2>/dev/null || true ;;
        mount) umount "$root/usr" 2>/dev/null || true ;;
    esac
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }
for tool in desktop-file-validate appstreamcli Xvfb import man; do
    command -v "$tool" >/dev/null || { echo "SKIP: '$tool' is not installed (scripts/setup.sh installs it)"; exit 77; }
done

echo "== install into $root"
DESTDIR=$root cmake --install "$build" --prefix /usr >/dev/null
for f in usr/bin/raskraska usr/bin/raskraska-pak usr/bin/raskraska-site usr/share/raskraska/config.ini \
         usr/lib/systemd/system/raskraska-site.service \
         "usr/lib/systemd/system/raskraska-site@.service" \
         usr/share/doc/raskraska/examples/raskraska-site.nginx.conf \
         usr/share/doc/raskraska/examples/raskraska-site.conf \
         usr/share/applications/ru.zorbello.Raskraska.desktop \
         usr/share/metainfo/ru.zorbello.Raskraska.metainfo.xml \
         usr/share/icons/hicolor/scalable/apps/ru.zorbello.Raskraska.svg \
         usr/share/icons/hicolor/48x48/apps/ru.zorbello.Raskraska.png \
         usr/share/man/man1/raskraska.1.gz usr/share/man/man1/raskraska-pak.1.gz \
         usr/share/man/ru/man1/raskraska.1.gz usr/share/man/ru/man1/raskraska-pak.1.gz \
         usr/share/man/man1/raskraska-site.1.gz usr/share/man/ru/man1/raskraska-site.1.gz \
         usr/share/doc/raskraska/copyright; do
    [ -f "$root/$f" ] || fail "not installed: /$f"
done
ls "$root"/usr/share/raskraska/pak/*.pak >/dev/null || fail "no sample packs in /usr/share/raskraska/pak"

echo "== validate the menu entry, the metadata and the manual pages"
out=$(desktop-file-validate "$root"/usr/share/applications/*.desktop 2>&1 || true)
# A hint counts too: two main categories show the program twice in a menu.
echo "$out" | grep -E 'error:|hint:' && fail "desktop-file-validate: $out"
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.xml || fail "appstreamcli validate"
for page in "$root"/usr/share/man/man1/*.gz "$root"/usr/share/man/ru/man1/*.gz; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null || true)
    [ -z "$warnings" ] || fail "man page $page: $warnings"
done
# The Russian pages in the Russian folder, the English ones in the folder of every other locale:
# man-db takes a page in a folder without a language for Latin-1, and a Cyrillic page there
# loses its letters. man itself finds each by the language it is asked for.
manual() { # LANGUAGE_OPTION PAGE: the page as man shows it from the installed tree
    MANPATH="$root/usr/share/man" LC_ALL=C.UTF-8 MANWIDTH=80 MANPAGER=cat PAGER=cat \
        man $1 "$2" 2>&1 | sed 's/.\x08//g'
}
for page in raskraska raskraska-pak raskraska-site; do
    zcat "$root/usr/share/man/ru/man1/$page.1.gz" | grep -q '^\.SH ОПИСАНИЕ' ||
        fail "the manual page $page(1) under ru/ is not Russian"
    zcat "$root/usr/share/man/man1/$page.1.gz" | grep -q '^\.SH DESCRIPTION' ||
        fail "the manual page $page(1) in man1/ is not English"
    shown=$(manual "-L ru" "$page")
    grep -q '^ОПИСАНИЕ' <<<"$shown" || fail "man -L ru $page does not show the Russian page: $shown"
    # Whole Cyrillic words, not letters dropped or turned into Latin-1 pairs.
    grep -qE 'программ|раскрас' <<<"$shown" ||
        fail "man -L ru $page shows the Russian page without its words: $shown"
    grep -qE 'Ã|Ð|Ñ' <<<"$shown" && fail "man -L ru $page shows Latin-1 pairs: $shown"
    shown=$(manual "" "$page")
    grep -q '^DESCRIPTION' <<<"$shown" ||
        fail "man $page in an English locale does not show the English page: $shown"
done
# Where the program keeps what a parent looks for.
for kept in stat.dat "Мой альбом" upload/; do
    zcat "$root/usr/share/man/ru/man1/raskraska.1.gz" | grep -qF "$kept" ||
        fail "raskraska(1) does not say where $kept lives"
done

if [ "$deb" = "--deb" ]; then
    echo "== .deb and lintian"
    (cd "$build" && cpack -G DEB -B "$work/deb" >/dev/null) || fail "cpack"
    package=$(ls "$work"/deb/*.deb)
    contents=$(dpkg-deb -c "$package")
    for page in raskraska raskraska-pak raskraska-site; do
        for f in ./usr/share/man/ru/man1/$page.1.gz ./usr/share/man/man1/$page.1.gz; do
            grep -qF " $f" <<<"$contents" || fail "the .deb lacks $f"
        done
    done
    # The site opens its database through Qt's driver plugins, which dpkg-shlibdeps cannot see.
    for driver in libqt6sql6-sqlite libqt6sql6-psql; do
        dpkg-deb -f "$package" Depends | grep -q "$driver" || fail "the .deb does not depend on $driver"
    done
    command -v lintian >/dev/null || fail "lintian is not installed"
    report=$(lintian --tag-display-limit 0 "$package" 2>&1 | grep -v 'running with root' || true)
    echo "$report"
    echo "$report" | grep -q '^E:' && fail "lintian reports errors"
fi

echo "== the site's systemd units"
if command -v systemd-analyze >/dev/null; then
    for unit in raskraska-site.service raskraska-site@school.service; do
        cp "$root/usr/lib/systemd/system/${unit/@school/@}" "$work/$unit"
        # The programs the units run are in the installed tree, not on this machine.
        out=$(systemd-analyze verify "$work/$unit" 2>&1 | grep -v -e 'is not executable' \
              -e "Command 'man " || true)
        [ -z "$out" ] || fail "systemd-analyze verify $unit: $out"
    done
fi

echo "== the installed web site starts and answers"
site_data=$work/site
"$root/usr/bin/raskraska-site" --data "$site_data" --packs "$root/usr/share/raskraska/pak" \
    --port 0 >"$work/site.log" 2>&1 &
site=$!
site_url=""
for _ in $(seq 600); do
    site_url=$(grep -o 'http://127.0.0.1:[0-9]*/' "$work/site.log" || true)
    [ -n "$site_url" ] && break
    kill -0 "$site" 2>/dev/null || break
    sleep 0.1
done
[ -n "$site_url" ] || { cat "$work/site.log"; kill "$site" 2>/dev/null; fail "raskraska-site did not start"; }
packs=$(python3 -c 'import json, sys, urllib.request
print(len(json.load(urllib.request.urlopen(sys.argv[1] + "packs.json", timeout=60))["packs"]))' "$site_url") \
    || { kill "$site"; fail "raskraska-site did not answer /packs.json"; }
kill "$site"
wait "$site" || true
[ "$packs" -gt 0 ] || fail "raskraska-site offers none of the installed packs"
echo "raskraska-site offers the $packs installed packs"

echo "== run the installed program from a prefix it cannot write to"
if [ "$(id -u)" -eq 0 ]; then
    if chattr -R +i "$root/usr" 2>/dev/null; then
        locked=chattr
    elif mount --bind "$root/usr" "$root/usr" && mount -o remount,ro,bind "$root/usr"; then
        locked=mount
    else
        fail "cannot make the prefix read-only (neither chattr nor a read-only bind mount)"
    fi
else
    chmod -R a-w "$root/usr"
fi
home=$work/home
mkdir -p "$home" "$work/tmp"
exec 5> "$work/display"
Xvfb -displayfd 5 -screen 0 1280x900x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
display=":$(cat "$work/display")"
env -i PATH="$PATH" HOME="$home" XDG_DATA_HOME="$home/.local/share" \
    XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache" TMPDIR="$work/tmp" \
    DISPLAY="$display" QT_QPA_PLATFORM=xcb LANG=C.UTF-8 \
    "$root/usr/bin/raskraska" >"$work/program.log" 2>&1 &
app=$!
data=$home/.local/share/raskraska
# The first page is on the screen once a line drawing shows: pure black outlines on white.
shown=""
for _ in $(seq 60); do
    sleep 0.5
    kill -0 "$app" 2>/dev/null || { cat "$work/program.log"; fail "the program ended on its own"; }
    DISPLAY=$display import -window root "$work/shot.png" 2>/dev/null || continue
    black=$(convert "$work/shot.png" -fill white +opaque black -fill black -opaque black \
                -negate -format '%[fx:mean]' info: 2>/dev/null || echo 0)
    if awk -v b="$black" 'BEGIN { exit !(b > 0.004) }'; then shown=$black; break; fi
done
[ -n "$shown" ] || { cat "$work/program.log"; fail "no line drawing appeared on the screen"; }
echo "a page is on the screen (black share $shown)"
pages=$(find "$work/tmp" -name '*.bmp' | wc -l)
[ "$pages" -gt 0 ] || fail "no page of the installed packs was unpacked"
echo "$pages pages unpacked from the installed packs"
[ -d "$data/Мои раскраски" ] || fail "the own-pictures folder is not in the user's data folder"

kill -TERM "$app"
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app" 2>/dev/null && fail "the program did not close on SIGTERM"
wait "$app" || true
app=""
[ -f "$data/config.ini" ] || { cat "$work/program.log"; fail "no settings in $data"; }
echo "settings written to the user's data folder: $(tr -d '\r' < "$data/config.ini" | head -1)"
echo "PASS"
