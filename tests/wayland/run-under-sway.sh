#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts a headless Wayland compositor of its own, runs the test program given
# on the command line against it, and stops the compositor by its id.
#
# The compositor refuses to run as root, so under root it and the game run as
# nobody; the test itself stays root and reaches the compositor's sockets
# with the screenshot, key and pointer tools. THOK_SWAY_SCALE sets the
# output's scale, THOK_SWAY_LAYOUT its size in logical pixels (800x600).
set -euo pipefail
scale="${THOK_SWAY_SCALE:-1}"
layout="${THOK_SWAY_LAYOUT:-800x600}"

compositor=""
folder=""
# Set before anything is made, so that a failure at any step leaves nothing.
stop() {
    if [ -n "$compositor" ]; then
        kill "$compositor" 2>/dev/null
        wait 2>/dev/null || true
    fi
    [ -z "$folder" ] || rm -rf "$folder"
}
trap stop EXIT

folder="$(mktemp -d)"
chmod 755 "$folder"
runtime="$folder/runtime"
mkdir -m 700 "$runtime" "$folder/home"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
    uid="$(id -u nobody)"
    gid="$(id -g nobody)"
    chown "$uid:$gid" "$runtime" "$folder/home"
    as_user=(setpriv --reuid="$uid" --regid="$gid" --clear-groups --)
    export THOK_GAME_USER="$uid:$gid"
fi
cat >"$folder/config" <<CONFIG
output HEADLESS-1 resolution $((${layout%x*} * scale))x$((${layout#*x} * scale)) position 0 0 scale $scale
default_border none
default_floating_border none
xwayland disable
CONFIG

"${as_user[@]}" env -i PATH=/usr/bin:/bin HOME="$folder/home" XDG_RUNTIME_DIR="$runtime" \
    WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
    sway -c "$folder/config" >"$folder/sway.log" 2>&1 &
compositor=$!

display=""
for _ in $(seq 200); do
    display="$(find "$runtime" -maxdepth 1 -type s -name 'wayland-*' -printf '%f\n' | head -1)"
    ipc="$(find "$runtime" -maxdepth 1 -type s -name 'sway-ipc.*' | head -1)"
    [ -n "$display" ] && [ -n "$ipc" ] && break
    kill -0 "$compositor" 2>/dev/null || { cat "$folder/sway.log" >&2; exit 1; }
    sleep 0.05
done
[[ -n "$display" && -n "$ipc" ]] || { echo "the compositor did not start" >&2; exit 1; }

# The tools take the socket's whole path, and so need no runtime folder of
# their own; the game gets the compositor's folder and the socket's name,
# as in a desktop session.
export WAYLAND_DISPLAY="$runtime/$display"
export SWAYSOCK="$ipc"
export THOK_WAYLAND_RUNTIME="$runtime"
export THOK_WAYLAND_DISPLAY="$display"
# An X display stays within reach for a program that compares the two.
export THOK_X_DISPLAY="${DISPLAY:-}"
unset DISPLAY
# The test draws what the window should show offscreen, in its own process.
export QT_QPA_PLATFORM=offscreen
"$@"
