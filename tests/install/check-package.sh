#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package that scripts/package built, in the folder given: lintian
# finds no error or warning in its source or binaries, its version is the
# game's, it names what it needs, apt would install it, and the game
# unpacked from it into a scratch root is where Debian keeps games, stripped
# and hardened, with its manual page, and starts.
set -euo pipefail
folder="$(cd "$1" && pwd)"
here="$(dirname "${BASH_SOURCE[0]}")"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
fail() {
    echo "$*" >&2
    exit 1
}

changes="$(ls "$folder"/thok-the-fly_*.changes)"
# The info and pedantic tags are shown for a person to read; only errors and
# warnings fail the check. A lintian older than the policy the package
# follows (Debian 12's knows none after 4.6.2) warns of that alone; the
# newer lintian of the Debian 13 and testing legs checks the field.
standards="$(sed -n 's/^Standards-Version: *//p' "$folder"/thok-the-fly_*.dsc)"
releases=/usr/share/lintian/data/debian-policy/releases.json
older=()
if [ -f "$releases" ] && ! grep -q "\"version\" *: *\"${standards}[.\"]" "$releases"; then
    older=(--suppress-tags newer-standards-version)
    echo "lintian $(dpkg-query -W -f='${Version}' lintian) predates Standards-Version $standards"
fi
lintian --pedantic --display-info --fail-on error,warning "${older[@]}" "$changes"

version="$(sed -n 's/^Version: //p' "$changes")"
upstream="${version#*:}"
upstream="${upstream%-*}"
deb="$folder/thok-the-fly_${version#*:}_$(dpkg --print-architecture).deb"
dbgsym="$folder/thok-the-fly-dbgsym_${version#*:}_$(dpkg --print-architecture).deb"
test -f "$deb" || fail "no package $deb"
test -f "$dbgsym" || fail "no debug symbols package $dbgsym"

depends="$(dpkg-deb -f "$deb" Depends)"
recommends="$(dpkg-deb -f "$deb" Recommends)"
echo "Depends: $depends"
echo "Recommends: $recommends"
# Debian 13 renamed the libraries for 64-bit time: libqt6core6t64.
for needed in libqt6widgets6 libqt6gui6 libqt6core6 fonts-liberation; do
    grep -qE "(^|[ ,])$needed(t64)?([ ,(]|$)" <<<"$depends" || fail "the package does not depend on $needed"
done
grep -qw qt6-wayland <<<"$recommends" || fail "the package does not recommend qt6-wayland"
grep -q '^Inst thok-the-fly' <<<"$(apt-get install --simulate "$deb")" || fail "apt would not install $deb"

root="$scratch/root"
dpkg-deb -x "$deb" "$root"
game="$root/usr/games/thok-the-fly"
test -x "$game" || fail "the game is not in /usr/games"
test ! -e "$root/usr/bin" || fail "the package installs into /usr/bin: $(ls "$root/usr/bin")"
grep -q ', stripped' <<<"$(file "$game")" || fail "the game is not stripped"
grep -q 'FLAGS_1.*NOW' <<<"$(readelf -d "$game")" || fail "the game is not linked with -z now"
build_id="$(readelf -n "$game" | sed -n 's/.*Build ID: //p')"
symbols="$(dpkg-deb -c "$dbgsym")"
grep -q "usr/lib/debug/.build-id/${build_id:0:2}/${build_id:2}.debug" <<<"$symbols" ||
    fail "the debug symbols package holds no symbols for build $build_id"

desktop="$root/usr/share/applications/org.thokthefly.ThokTheFly.desktop"
grep -qx 'Exec=/usr/games/thok-the-fly' "$desktop" || fail "the desktop entry does not start /usr/games/thok-the-fly"

# The manual page carries the version that CMake gives the game, so the
# changelog (the package's version) cannot drift from it.
man="$root/usr/share/man/man6/thok-the-fly.6.gz"
grep -q "^\.TH THOK-THE-FLY 6 [^ ]* \"Thok the fly $upstream\"" <<<"$(zcat "$man")" ||
    fail "the changelog's version $upstream is not the game's: $(zcat "$man" | grep '^\.TH')"
test "$(MANPATH="$root/usr/share/man" man -w 6 thok-the-fly)" = "$man" || fail "man 6 thok-the-fly does not find $man"
MANPATH="$root/usr/share/man" MANWIDTH=80 man --warnings 6 thok-the-fly >"$scratch/page" 2>"$scratch/warnings"
if [ -s "$scratch/warnings" ]; then
    cat "$scratch/warnings" >&2
    fail "the manual page renders with warnings"
fi
for section in NAME SYNOPSIS DESCRIPTION 'HOW TO PLAY' 'EXIT STATUS' FILES; do
    grep -qx "$section" "$scratch/page" || fail "the manual page has no $section section"
done

# The score's face where the game looks for it: the very file the game
# carries, or, built where fonts-liberation holds that same file, a link to
# it and a dependency on a release that has it. The link is followed on this
# machine, whose fonts-liberation the package was built against.
carried="$here/../../window/faces/LiberationSansNarrow-Regular.ttf"
face=usr/share/games/thok-the-fly/LiberationSansNarrow-Regular.ttf
system_face=/usr/share/fonts/truetype/liberation/LiberationSansNarrow-Regular.ttf
if [ -L "$root/$face" ]; then
    target="$(realpath -m "/$(dirname "$face")/$(readlink "$root/$face")")"
    [ "$target" = "$system_face" ] || fail "the face is a link to $target, not to $system_face"
    cmp -s "$carried" "$system_face" || fail "the face is a link to $system_face, which is not the face the game carries"
    grep -qF 'fonts-liberation (<< 1:2)' <<<"$depends" || fail "the face is fonts-liberation's, and the package does not ask for a release that has it"
    mkdir -p "$root/$(dirname "$system_face")"
    cp "$system_face" "$root/$system_face"
    echo "the face: a link to fonts-liberation's $system_face"
else
    cmp -s "$carried" "$root/$face" || fail "the package holds no copy of the face at /$face"
    echo "the face: the game's own copy, /$face"
fi

"$here/starts-offscreen.sh" "$game"
echo "package is sound: $(basename "$deb")"
