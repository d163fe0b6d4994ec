#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# run-under-wine.sh PREFIX QT_BIN RUNTIME PROGRAM.exe [ARGUMENTS...]
# Runs a cross-built Windows program under Wine, in a Wine prefix of its own
# that it makes on first use, with Qt's and MinGW's libraries on its path
# (none for a QT_BIN and RUNTIME of -, for a program that brings its own).
set -euo pipefail
prefix="$1"
qt_bin="$2"
runtime="$3"
shift 3

export WINEPREFIX="$prefix"
export WINEDEBUG="${WINEDEBUG:--all}"
# No browser or .NET engine to install, so the prefix comes up in seconds;
# and no menu entries or icons written to the desktop of this machine for
# what an installer puts in the Start menu.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# shellcheck source=tests/windows/wine-programs.sh
. "$(dirname "${BASH_SOURCE[0]}")/wine-programs.sh"

windows_path() {
    local path="${1//\//\\}"
    echo "Z:$path"
}

# Suites run side by side: one of them makes the prefix, the others wait.
mkdir -p "$(dirname "$prefix")"
(
    flock 9
    if [ ! -f "$prefix/.made" ]; then
        "$wine" wineboot --init >/dev/null 2>&1
        "$wineserver" -w
        # Debian's prefix lacks Wine's own faces; without them a button's
        # text falls back to a serif face.
        cp /usr/share/wine/fonts/*.ttf "$prefix/drive_c/windows/Fonts/"
        touch "$prefix/.made"
    fi
) 9>"$prefix.lock"

if [ "$qt_bin" != - ]; then
    WINEPATH="$(windows_path "$qt_bin");$(windows_path "$runtime")"
    export WINEPATH
fi
# Wine hands a Windows program none of the QT_ variables of this
# environment, but hands on WINEQT_ ones as QT_ ones.
while IFS='=' read -r name _; do
    case "$name" in
        QT_*) export "WINE$name=${!name}" ;;
    esac
done < <(env)
# Otherwise Qt Test, seeing a debugger-like Wine, logs to the debugger.
export WINEQT_FORCE_STDERR_LOGGING=1
# Qt's offscreen platform on Windows finds fonts only here.
WINEQT_QPA_FONTDIR="$(windows_path /usr/share/fonts/truetype/liberation)"
export WINEQT_QPA_FONTDIR

# The first Wine program of a session starts Wine's helpers for it (its
# services, the desktop's explorer), and they keep that program's error
# output open until the session ends. A suite that happened to start them
# looked to CTest as running until every Wine program beside it had ended,
# on a busy machine past its timeout. So the program's error output goes to
# a file, shown as it grows until the program ends; the helpers keep only
# the file. The program takes this script's place, so that its status or
# the signal that ended it is the caller's to see.
errors="$(mktemp)"
(
    tail -q -s 0.1 -n +1 -f --pid=$$ "$errors"
    rm -f "$errors"
) >&2 &
exec "$wine" "$@" 2>"$errors"
