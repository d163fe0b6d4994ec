#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts the given game offscreen and fails unless it draws its window and is
# still running then. Qt notes each drawing of a window's contents once asked
# to; a loaded machine takes seconds to get there, and 30 s is the bound for a
# game that never does.
set -euo pipefail
said="$(mktemp)"
game=""
trap 'if [ -n "$game" ]; then kill "$game" 2>/dev/null || true; wait "$game" 2>/dev/null || true; fi; rm -f "$said"' EXIT
QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES=qt.widgets.painting=true \
    QT_MESSAGE_PATTERN='%{category}: %{message}' "$1" 2>"$said" &
game=$!
for _ in $(seq 300); do
    if grep -q '^qt\.widgets\.painting: ' "$said"; then
        kill -0 "$game" 2>/dev/null || break
        exit 0
    fi
    kill -0 "$game" 2>/dev/null || break
    sleep 0.1
done
echo "$1 did not draw its window and keep running; it said:" >&2
grep -v '^qt\.widgets\.painting: ' "$said" >&2 || true
exit 1
