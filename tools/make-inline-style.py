#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Puts the page's style sheet into the page itself: make-inline-style.py SITE.
The first paint then waits for no request but the page's own. The sheet
the page links (page.HASH.css) goes into a <style> element in its place, is
allowed by its SHA-256 in the page's content policy (which allows no other
inline style), and leaves the site."""

import base64
import hashlib
import pathlib
import re
import sys

site = pathlib.Path(sys.argv[1])
page = site / "index.html"
markup = page.read_text(encoding="utf-8")
link = re.search(r'<link rel="stylesheet" href="(page\.[0-9a-f]+\.css)">', markup)
if not link:
    raise SystemExit("the page links no style sheet of its own")
sheet = site / link.group(1)
css = sheet.read_text(encoding="utf-8")
if "</style" in css.lower():
    raise SystemExit(f"{sheet.name} would end its <style> element early")
digest = base64.b64encode(hashlib.sha256(css.encode("utf-8")).digest()).decode()
if "style-src 'self';" not in markup:
    raise SystemExit("the page's content policy has no style-src 'self'")
markup = markup[: link.start()] + "<style>" + css + "</style>" + markup[link.end() :]
markup = markup.replace("style-src 'self';", f"style-src 'self' 'sha256-{digest}';", 1)
page.write_text(markup, encoding="utf-8")
sheet.unlink()
