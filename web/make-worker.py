#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the service worker of a built site: make-worker.py TEMPLATE SITE.
It lists every file of the site but itself, and names its cache after their
contents, so that a changed site replaces what browsers keep of it."""

import hashlib
import json
import pathlib
import sys

template, site = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
files = sorted(p.relative_to(site).as_posix() for p in site.rglob("*") if p.is_file() and p.name != "sw.js")
digest = hashlib.sha256()
for name in files:
    digest.update(name.encode() + b"\0" + (site / name).read_bytes())
# The page itself is asked for as the folder, as well as by its name.
text = template.read_text().replace("@VERSION@", digest.hexdigest()[:16]).replace("@FILES@", json.dumps(["./"] + files))
(site / "sw.js").write_text(text)
