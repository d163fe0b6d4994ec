#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts the given game offscreen and fails unless it draws its window and is
# still running then, having said nothing: a game that misses its face, or
# anything else it loads, says so. Qt notes each drawing of a window's
# contents once asked to; a loaded machine takes seconds to get there, and
# 30 s is the bound for a game that never does.
set -euo pipefail
scratch="$(mktemp -d)"
game=""
trap 'if [ -n "$game" ]; then kill "$game" 2>/dev/null || true; wait "$game" 2>/dev/null || true; fi; rm -rf "$scratch"' EXIT
# Qt says where it puts its runtime files unless told.
mkdir -m 700 "$scratch/runtime"
said="$scratch/said"
XDG_RUNTIME_DIR="$scratch/runtime" QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES=qt.widgets.painting=true \
    QT_MESSAGE_PATTERN='%{category}: %{message}' "$1" 2>"$said" &
game=$!
drawn=false
for _ in $(seq 300); do
    kill -0 "$game" 2>/dev/null || break
    if grep -q '^qt\.widgets\.painting: ' "$said"; then
        drawn=true
        break
    fi
    sleep 0.1
done
if ! $drawn || ! kill -0 "$game" 2>/dev/null; then
    echo "$1 did not draw its window and keep running; it said:" >&2
    grep -v '^qt\.widgets\.painting: ' "$said" >&2 || true
    exit 1
fi
if grep -qv '^qt\.widgets\.painting: ' "$said"; then
    echo "$1 said: $(grep -v '^qt\.widgets\.painting: ' "$said")" >&2
    exit 1
fi
