# shellcheck shell=bash disable=SC2034 # read by the scripts that source it
# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced: sets wine and wineserver to this system's Wine programs. Wine 10
# puts both on the PATH; Debian's Wine 8 keeps them in its own folder, named
# wine64 and wineserver64, which its package lists.
wine_program() {
    local name
    for name in "$@"; do
        command -v "$name" && return
    done
    for name in "$@"; do
        dpkg-query -L wine64 wine 2>/dev/null | grep -m1 "/$name\$" && return
    done
    echo "no Wine program named $*" >&2
    return 1
}
wine="$(wine_program wine wine64)"
wineserver="$(wine_program wineserver wineserver64)"
