#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts the given game offscreen and fails unless it is still running a
# second later, having said nothing: a game that misses its face, or
# anything else it loads, says so.
set -euo pipefail
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
# Qt says where it puts its runtime files unless told.
mkdir -m 700 "$scratch/runtime"
XDG_RUNTIME_DIR="$scratch/runtime" QT_QPA_PLATFORM=offscreen "$1" 2>"$scratch/said" &
game=$!
sleep 1
kill -0 "$game" 2>/dev/null || { echo "$1 did not keep running: $(cat "$scratch/said")" >&2; exit 1; }
kill "$game"
wait "$game" 2>/dev/null || true
[ ! -s "$scratch/said" ] || { echo "$1 said: $(cat "$scratch/said")" >&2; exit 1; }
