#!/usr/bin/env bash
# with-x.sh COMMAND...: runs the command on an X server and a window manager
# of its own, which it stops by their ids. Xvfb picks a free display itself,
# so runs side by side never meet.
set -euo pipefail

fd_file="$(mktemp)"
window_manager=""
stop() {
    [ -n "$window_manager" ] && kill "$window_manager" 2>/dev/null
    kill "$xvfb" 2>/dev/null
    wait 2>/dev/null || true
    rm -f "$fd_file"
}
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$fd_file" >/dev/null 2>&1 &
xvfb=$!
trap stop EXIT
for _ in $(seq 200); do
    [ -s "$fd_file" ] && break
    sleep 0.05
done
[ -s "$fd_file" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$fd_file")"

openbox --sm-disable >/dev/null 2>&1 &
window_manager=$!
for _ in $(seq 100); do
    wmctrl -m >/dev/null 2>&1 && break
    sleep 0.05
done
"$@"
