#!/usr/bin/env bash
# check-install.sh BUILD ICON_SIZES...
# cmake --install into a scratch prefix: the desktop entry and the metainfo
# pass their validators, the icons have their sizes, and the installed game
# starts. Catches a file installed to the wrong place, or not at all.
set -euo pipefail
build="$1"
shift
icon_sizes=("$@")
id=org.thokthefly.ThokTheFly
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

cmake --install "$build" --prefix "$scratch/usr" >/dev/null
share="$scratch/usr/share"
desktop-file-validate "$share/applications/$id.desktop"
grep -qx 'Categories=Game;ArcadeGame;' "$share/applications/$id.desktop"
grep -qx "Icon=$id" "$share/applications/$id.desktop"
appstreamcli validate --no-net "$share/metainfo/$id.metainfo.xml"
for size in "${icon_sizes[@]}"; do
    icon="$share/icons/hicolor/${size}x${size}/apps/$id.png"
    file "$icon" | grep -q "PNG image data, $size x $size" || { echo "not a $size-pixel icon: $icon" >&2; exit 1; }
done

"$(dirname "${BASH_SOURCE[0]}")/starts-offscreen.sh" "$scratch/usr/bin/thok-the-fly"
echo "installed tree is sound"
