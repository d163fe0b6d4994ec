#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# same-twice.sh SITE: the site comes out byte for byte the same when built
# twice from the same tree. SITE is the one scripts/web built from the tree;
# a copy of the tree builds it again in another folder, with another umask,
# time zone, locale and clock (a year and a half ahead, under faketime). On
# a difference, diffoscope says what differs.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
if [ $# -ne 1 ] || [ ! -f "$1/index.html" ]; then
    echo "usage: same-twice.sh SITE (a site that scripts/web built)" >&2
    exit 2
fi
one="$(cd "$1" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The tree as git would commit it, with what is not committed yet.
copy() {
    mkdir -p "$1"
    (cd "$root" && git ls-files -z --cached --others --exclude-standard) |
        (cd "$root" && xargs -0 tar -cf - --no-recursion) | tar -xf - -C "$1"
}
copy "$work/second/tree/of/thok"

(umask 077 && cd / && TZ=Pacific/Kiritimati LC_ALL=C THOK_WEB_BUILD="$work/second/b" \
    faketime -f +550d bash "$work/second/tree/of/thok/scripts/web" >/dev/null)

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
