#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# check-zip.sh ZIP FOLDER VERSION VERSION_TEXT ICON_SIZES...
# Unpacks the portable zip into FOLDER, for the play-through under Wine, and
# checks it: the files a player needs and no others, every library that any
# of them imports either beside it or part of Windows, everything stripped,
# and the executable a 64-bit GUI program with the fly's icon at each size
# and the version. Catches a missing or extra library or plugin, a console
# program, a lost icon or version resource, a 32-bit build.
set -euo pipefail
zip="$1"
folder="$2"
version="$3"
version_text="$4"
shift 4
icon_sizes="$*"
objdump=x86_64-w64-mingw32-objdump

fail() {
    echo "$*" >&2
    exit 1
}

rm -rf "$folder"
mkdir -p "$folder"
(cd "$folder" && cmake -E tar xf "$zip")
top="$folder/$(basename "$zip" .zip)"
[ -d "$top" ] || fail "the zip holds no folder $(basename "$top")"
cd "$top"

expected="Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll libgcc_s_seh-1.dll libstdc++-6.dll libwinpthread-1.dll platforms/qwindows.dll styles/qwindowsvistastyle.dll thok-the-fly.exe"
found="$(find . -type f -printf '%P\n' | LC_ALL=C sort | tr '\n' ' ')"
[ "$found" = "$expected " ] || fail "the zip holds: $found; expected: $expected"

# Libraries of Windows 10 itself, which Qt 6 needs at least.
windows_libraries=(advapi32.dll authz.dll comdlg32.dll d3d11.dll d3d9.dll dwmapi.dll dxgi.dll gdi32.dll imm32.dll
    kernel32.dll mpr.dll msvcrt.dll netapi32.dll ole32.dll oleaut32.dll shcore.dll shell32.dll shlwapi.dll
    user32.dll userenv.dll uxtheme.dll version.dll winmm.dll ws2_32.dll wtsapi32.dll
    api-ms-win-core-synch-l1-2-0.dll api-ms-win-core-winrt-l1-1-0.dll api-ms-win-core-winrt-string-l1-1-0.dll)
windows=" ${windows_libraries[*]} "
here=" $(find . -maxdepth 1 -type f -printf '%P\n' | tr '[:upper:]' '[:lower:]' | tr '\n' ' ') "
for file in $expected; do
    headers="$($objdump -p "$file")"
    grep -q 'file format pei-x86-64' <<<"$headers" || fail "$file is not 64-bit"
    if grep -q '\.debug_' <<<"$($objdump -h "$file")"; then
        fail "$file is not stripped"
    fi
    for import in $(awk '/DLL Name:/ { print $3 }' <<<"$headers" | tr '[:upper:]' '[:lower:]'); do
        [[ "$here" == *" $import "* || "$windows" == *" $import "* ]] \
            || fail "$file imports $import, which is neither in the zip nor part of Windows"
    done
done

exe=thok-the-fly.exe
grep -q 'Subsystem.*(Windows GUI)' <<<"$($objdump -p "$exe")" || fail "$exe is not a GUI program"

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
wrestool -x -t14 --name=IDI_ICON1 "$exe" >"$scratch/fly.ico"
sizes="$(icotool -l "$scratch/fly.ico" | sed -n 's/.*--width=\([0-9]*\) --height=\1 --bit-depth=32.*/\1/p' | tr '\n' ' ')"
[ "$sizes" = "$icon_sizes " ] || fail "the icon holds sizes '$sizes', not '$icon_sizes'"

# The fixed version (four numbers) follows the signature FEEF04BD and the
# structure's own version; then the texts.
wrestool -x --raw -t16 "$exe" >"$scratch/version"
read -ra bytes <<<"$(od -An -v -tx1 "$scratch/version" | tr '\n' ' ')"
fixed=""
for ((i = 0; i + 24 <= ${#bytes[@]}; i++)); do
    if [ "${bytes[*]:i:4}" = "bd 04 ef fe" ]; then
        word() { echo $((16#${bytes[$1 + 3]}${bytes[$1 + 2]}${bytes[$1 + 1]}${bytes[$1]})); }
        ms=$(word $((i + 8)))
        ls=$(word $((i + 12)))
        fixed="$((ms >> 16)).$((ms & 0xffff)).$((ls >> 16)).$((ls & 0xffff))"
        break
    fi
done
[ "$fixed" = "$version" ] || fail "the version resource says '$fixed', not $version"
texts="$(strings -el "$scratch/version" | tr '\n' '|')"
for name in FileVersion ProductVersion; do
    [[ "$texts" == *"|$name|$version_text|"* ]] || fail "the version resource's $name is not $version_text"
done
echo "the zip is sound"
