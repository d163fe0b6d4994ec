#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# x-bridge.sh FOLDER: runs the X tools that a test under Wine asks for.
# A Windows program under Wine can start a Linux program but cannot wait for
# it or read what it prints, so the test writes each command line into
# FOLDER/NAME.request (its words separated by NUL) and this loop leaves what
# the tool printed in FOLDER/NAME.output. It ends when FOLDER/stop appears.
set -uo pipefail
folder="$1"
shopt -s nullglob

while [ ! -e "$folder/stop" ]; do
    for request in "$folder"/*.request; do
        name="${request%.request}"
        mapfile -d '' -t words <"$request"
        rm -f "$request"
        case "${words[0]:-}" in
            xdotool | xwininfo | wmctrl | xprop) "${words[@]}" >"$name.partial" 2>/dev/null ;;
            *) echo "x-bridge: not an X tool: ${words[0]:-}" >&2 && : >"$name.partial" ;;
        esac
        mv "$name.partial" "$name.output"
    done
    sleep 0.005
done
