#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The site comes out byte for byte the same when built twice from the same
# tree: in different folders, with another umask, time zone, locale and
# clock (the second build a year and a half ahead, under faketime). On a
# difference, diffoscope says what differs.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The tree as git would commit it, with what is not committed yet.
copy() {
    mkdir -p "$1"
    (cd "$root" && git ls-files -z --cached --others --exclude-standard) |
        (cd "$root" && xargs -0 tar -cf - --no-recursion) | tar -xf - -C "$1"
}
copy "$work/one/thok"
copy "$work/second/tree/of/thok"

(umask 022 && cd "$work" && TZ=UTC LC_ALL=C.UTF-8 THOK_WEB_BUILD="$work/one/build" \
    bash "$work/one/thok/scripts/web" >/dev/null)
(umask 077 && cd / && TZ=Pacific/Kiritimati LC_ALL=C THOK_WEB_BUILD="$work/second/b" \
    faketime -f +550d bash "$work/second/tree/of/thok/scripts/web" >/dev/null)

one="$work/one/build/site"
two="$work/second/b/site"
listing() {
    (cd "$1" && find . -printf '%P %y %m\n' | LC_ALL=C sort)
}
if [ "$(listing "$one")" = "$(listing "$two")" ] && diff -r "$one" "$two" >/dev/null; then
    echo "The site built twice is the same: $(find "$one" -type f | wc -l) files, modes and bytes"
    exit 0
fi
echo "The site built twice differs:" >&2
diff <(listing "$one") <(listing "$two") >&2 || true
diffoscope --no-progress --exclude-directory-metadata=yes "$one" "$two" >&2 || true
exit 1
