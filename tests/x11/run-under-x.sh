#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# run-under-x.sh COMMAND...: starts an X server and a window manager of its
# own, runs the command against them, and stops both by their ids.
set -euo pipefail

scratch="$(mktemp -d)"
xvfb=""
window_manager=""
stop() {
    [ -n "$window_manager" ] && kill "$window_manager" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    wait 2>/dev/null || true
    rm -rf "$scratch"
}
trap stop EXIT

# The server takes a free display itself and names it once it accepts
# clients, so that tests running side by side never pick the same one.
mkfifo "$scratch/display"
Xvfb -displayfd 3 -screen 0 800x600x24 -noreset -nolisten tcp 3>"$scratch/display" >/dev/null 2>&1 &
xvfb=$!
number=""
read -r -t 30 number <"$scratch/display" || true
[ -n "$number" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$number"

openbox --sm-disable >/dev/null 2>&1 &
window_manager=$!
for _ in $(seq 100); do
    wmctrl -m >/dev/null 2>&1 && break
    sleep 0.05
done

"$@"
