#!/usr/bin/env bash
# cpack -G DEB: the package names the libraries it needs, apt would install
# it, and the game unpacked from it into a scratch root starts. Catches a
# package without its dependencies or without its files.
set -euo pipefail
build="$1"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

(cd "$build" && cpack -G DEB -B "$scratch/package" >/dev/null)
deb="$(ls "$scratch"/package/thok-the-fly_1.00_*.deb)"
depends="$(dpkg-deb -f "$deb" Depends)"
echo "Depends: $depends"
for needed in libqt6widgets6 libqt6gui6 libqt6core6 fonts-liberation; do
    grep -q "$needed" <<<"$depends" || { echo "the package does not depend on $needed" >&2; exit 1; }
done
apt-get install --simulate "$deb" | grep -q '^Inst thok-the-fly' || { echo "apt would not install $deb" >&2; exit 1; }

dpkg-deb -x "$deb" "$scratch/root"
test -x "$scratch/root/usr/bin/thok-the-fly"
test -f "$scratch/root/usr/share/applications/org.thokthefly.ThokTheFly.desktop"
"$(dirname "${BASH_SOURCE[0]}")/starts-offscreen.sh" "$scratch/root/usr/bin/thok-the-fly"
echo "package is sound: $(basename "$deb")"
