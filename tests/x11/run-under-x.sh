#!/usr/bin/env bash
# Starts an X server and a window manager of its own, runs the test program
# given on the command line against them, and stops both by their ids.
set -euo pipefail

display=""
for number in $(seq 150 250); do
    if [ ! -e "/tmp/.X11-unix/X$number" ] && [ ! -e "/tmp/.X$number-lock" ]; then
        display=":$number"
        break
    fi
done
[ -n "$display" ] || { echo "no free X display" >&2; exit 1; }

Xvfb "$display" -screen 0 800x600x24 -noreset -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
window_manager=""
stop() {
    [ -n "$window_manager" ] && kill "$window_manager" 2>/dev/null
    kill "$xvfb" 2>/dev/null
    wait 2>/dev/null || true
}
trap stop EXIT

export DISPLAY="$display"
for _ in $(seq 100); do
    xdpyinfo >/dev/null 2>&1 && break
    sleep 0.05
done
openbox --sm-disable >/dev/null 2>&1 &
window_manager=$!
for _ in $(seq 100); do
    wmctrl -m >/dev/null 2>&1 && break
    sleep 0.05
done

export QT_QPA_PLATFORM=xcb
"$@"
