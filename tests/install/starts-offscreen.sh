#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts the given game offscreen and fails unless it is still running a
# second later.
set -euo pipefail
QT_QPA_PLATFORM=offscreen "$1" &
game=$!
sleep 1
kill -0 "$game" 2>/dev/null || { echo "$1 did not keep running" >&2; exit 1; }
kill "$game"
wait "$game" 2>/dev/null || true
