#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Packs the page's faces: make-web-faces.py DAY OUT.css SITE FACE.ttf FACE.json [FACE.ttf FACE.json...]
Each face is cut down to the characters of its FACE.json ("text"), renamed
to its family there ("family"): a face so changed may not keep its maker's
name. It is written as SITE/NAME.woff2, NAME being the JSON file's, and
OUT.css gets its @font-face rule. The face's time of change is DAY (the
release's, YYYY-MM-DD), whenever it is built. The rule gives the face's own
line metrics, as the desktop lays lines out with them, so that every
browser spaces lines alike. Text shows at the first paint, in a stand-in
face if the page's has not yet arrived (it is preloaded and usually has):
the first visit shows the page as soon as the browser can."""

import datetime
import json
import pathlib
import sys

from fontTools import subset
from fontTools.misc.timeTools import timestampSinceEpoch
from fontTools.ttLib import TTFont

day = datetime.date.fromisoformat(sys.argv[1])
out, site, pairs = pathlib.Path(sys.argv[2]), pathlib.Path(sys.argv[3]), sys.argv[4:]
epoch = int(datetime.datetime(day.year, day.month, day.day, tzinfo=datetime.timezone.utc).timestamp())
rules = []
for face_path, json_path in zip(pairs[::2], pairs[1::2]):
    font = TTFont(face_path)
    wanted = json.loads(pathlib.Path(json_path).read_text(encoding="utf-8"))
    name = pathlib.Path(json_path).stem
    family = wanted["family"]
    bold = font["OS/2"].usWeightClass >= 700
    style = "Bold" if bold else "Regular"
    em = font["head"].unitsPerEm
    hhea = font["hhea"]

    options = subset.Options()
    options.flavor = "woff2"
    options.layout_features = ["kern"]
    options.hinting = False
    options.desubroutinize = True
    # The copyright, the trademark notice and the licence stay with the face.
    options.name_IDs = [0, 1, 2, 3, 4, 5, 6, 7, 13, 14]
    options.drop_tables += ["FFTM"]
    subsetter = subset.Subsetter(options)
    subsetter.populate(text=wanted["text"])
    subsetter.subset(font)

    # The names a browser or a font tool shows: the family, the full name,
    # the PostScript name and the unique identifier, all of them the page's.
    names = font["name"]
    postscript = f"{family.replace(' ', '')}-{style}"
    for record in list(names.names):
        if record.nameID in (16, 17, 18, 21, 22):
            names.removeNames(nameID=record.nameID)
    names.setName(family, 1, 3, 1, 0x409)
    names.setName(style, 2, 3, 1, 0x409)
    names.setName(f"{postscript};{day.isoformat()}", 3, 3, 1, 0x409)
    names.setName(f"{family} {style}", 4, 3, 1, 0x409)
    names.setName(postscript, 6, 3, 1, 0x409)
    names.names = [record for record in names.names if record.platformID == 3]
    if "CFF " in font:
        font["CFF "].cff.fontNames = [postscript]

    # Nothing of the build's own time: the release's day.
    font.recalcTimestamp = False
    font["head"].modified = timestampSinceEpoch(epoch)
    subset.save_font(font, str(site / f"{name}.woff2"), options)

    def share(units):
        return f"{100 * units / em:.4f}%"

    rules.append(
        f'@font-face {{ font-family: "{family}"; font-weight: {700 if bold else 400}; font-display: swap; '
        f'src: url("{name}.woff2") format("woff2"); ascent-override: {share(hhea.ascent)}; '
        f"descent-override: {share(-hhea.descent)}; line-gap-override: {share(hhea.lineGap)}; }}"
    )
out.write_text("\n".join(rules) + "\n")
