#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# check-wine-session.sh PREFIX: a Wine program that starts a session ends,
# for its caller, when the program ends, not when the session's helpers do:
# it starts the session in a prefix of its own while a second program, begun
# once the first is up, keeps the session going well past it.
set -euo pipefail
prefix="$1"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=tests/windows/wine-programs.sh
. "$here/wine-programs.sh"
under_wine=("$here/run-under-wine.sh" "$prefix" - -)
work="$(mktemp -d)"
keeper=""
end() {
    [ -z "$keeper" ] || kill "$keeper" 2>/dev/null || true
    WINEPREFIX="$prefix" "$wineserver" -k 2>/dev/null || true
    rm -rf "$work"
}
trap end EXIT

# Made first, so that its own session has ended before the one checked.
"${under_wine[@]}" cmd /c exit 0 >/dev/null 2>&1
WINEPREFIX="$prefix" "$wineserver" -w

# The first program says it is up, then waits about 2 s; its error output is
# a pipe, which its caller reads to the end.
(
    "${under_wine[@]}" cmd /c "echo up & ping -n 3 127.0.0.1 >nul" 2>&1 >"$work/up" | cat >/dev/null
    touch "$work/ended"
) &
for _ in $(seq 600); do
    grep -q up "$work/up" 2>/dev/null && break
    sleep 0.1
done
grep -q up "$work/up" || { echo "the first program did not start" >&2; exit 1; }
"${under_wine[@]}" cmd /c "ping -n 60 127.0.0.1 >nul" >/dev/null 2>&1 &
keeper=$!
for _ in $(seq 300); do
    [ -e "$work/ended" ] && break
    sleep 0.1
done
[ -e "$work/ended" ] || { echo "the first program had not ended for its caller 30 s on, while the second kept the session" >&2; exit 1; }
kill -0 "$keeper" 2>/dev/null || { echo "the second program ended first: nothing was checked" >&2; exit 1; }
echo "the first program ended for its caller while the session went on"
