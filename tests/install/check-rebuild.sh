#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# check-rebuild.sh FIRST SECOND: the source and binary packages that two
# runs of scripts/package left in the folders FIRST and SECOND are the same,
# byte for byte. Where one differs, diffoscope shows how, and the check fails.
# The .buildinfo and .changes files are left out: they record the build's
# own environment and paths.
set -euo pipefail
first="$1"
second="$2"
# The packages' files in a folder, one a line, sorted.
packages_in() {
    find "$1" -maxdepth 1 -type f \( -name '*.deb' -o -name '*.dsc' -o -name '*.tar.*' \) -printf '%f\n' | LC_ALL=C sort
}
mapfile -t packages < <(packages_in "$first")
[ ${#packages[@]} -ge 4 ] || { echo "no packages in $first: ${packages[*]}" >&2; exit 1; }
differ=0
for package in "${packages[@]}"; do
    if [ ! -f "$second/$package" ]; then
        echo "built once only: $package" >&2
        differ=1
    elif cmp -s "$first/$package" "$second/$package"; then
        echo "the same, byte for byte: $package ($(sha256sum <"$first/$package" | cut -c1-16)...)"
    else
        echo "differs: $package; diffoscope's report:" >&2
        diffoscope --text - --max-report-size 200000 "$first/$package" "$second/$package" >&2 || true
        differ=1
    fi
done
extra="$(packages_in "$second" | grep -vxF -f <(printf '%s\n' "${packages[@]}") || true)"
[ -z "$extra" ] || { echo "built the second time only: $extra" >&2; differ=1; }
[ "$differ" -eq 0 ] || { echo "the package does not build bit for bit the same twice" >&2; exit 1; }
echo "the package builds bit for bit the same twice: ${#packages[@]} files"
