#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes beside each file of a built site that compression makes smaller
its copies as a host sends them: make-compressed.py SITE makes NAME.br
(Brotli) and NAME.gz (gzip, with no name or time in it). The pictures and
faces are compressed already. Every file of the site is left readable by
all and run by none (0644), and its folder open to all (0755), whatever the
builder's umask."""

import brotli
import gzip
import pathlib
import sys

site = pathlib.Path(sys.argv[1])
site.chmod(0o755)
for path in sorted(site.iterdir()):
    if path.suffix in (".br", ".gz") or not path.is_file():
        continue
    path.chmod(0o644)
    if path.suffix in (".png", ".woff2"):
        continue
    data = path.read_bytes()
    for copy, packed in ((f"{path}.br", brotli.compress(data, quality=11)),
                         (f"{path}.gz", gzip.compress(data, compresslevel=9, mtime=0))):
        pathlib.Path(copy).write_bytes(packed)
        pathlib.Path(copy).chmod(0o644)
