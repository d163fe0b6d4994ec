#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the service worker of a built site: make-worker.py TEMPLATE SITE.
It lists every file the page needs but itself (the licences and notices
are read online, and the compressed copies are the host's), and names its
cache after their contents, so that a changed site, and only a changed one,
replaces what browsers keep of it."""

import hashlib
import json
import pathlib
import sys

template, site = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
kept = [
    p.relative_to(site).as_posix()
    for p in site.rglob("*")
    if p.is_file() and p.name != "sw.js" and p.suffix not in (".txt", ".gz", ".br")
]
digest = hashlib.sha256()
for name in sorted(kept):
    digest.update(name.encode() + b"\0" + (site / name).read_bytes())
# The page is kept as the folder, which is how it is asked for; the worker
# answers for index.html with it.
files = ["./"] + sorted(name for name in kept if name != "index.html")
text = template.read_text().replace("@VERSION@", digest.hexdigest()[:16]).replace("@FILES@", json.dumps(files))
(site / "sw.js").write_text(text)
