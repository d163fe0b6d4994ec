#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# play-under-wine.sh EMULATOR... TEST.exe: runs the X play-through built for
# Windows under Wine, with the bridge that runs the X tools for it, on the X
# server of DISPLAY. Stops the bridge when the test ends.
set -euo pipefail
bridge="$(mktemp -d)"
"$(dirname "${BASH_SOURCE[0]}")/x-bridge.sh" "$bridge" &
bridge_loop=$!
stop() {
    touch "$bridge/stop"
    wait "$bridge_loop" || true
    rm -rf "$bridge"
}
trap stop EXIT
THOK_X_BRIDGE="Z:$bridge" "$@"
