#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Packs the page's faces: make-faces.py OUT.css SITE FACE.ttf TEXT [FACE.ttf TEXT...]
Each face is cut down to the characters of its TEXT file, named after the
face, and written as SITE/NAME.woff2; OUT.css gets its @font-face rule. The
rule gives the face's own line metrics, as the desktop lays lines out with
them, so that every browser spaces lines alike. Text shows at the first
paint, in a stand-in face if the page's has not yet arrived (it is preloaded
and usually has): the first visit shows the page as soon as the browser can."""

import pathlib
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

out, site, pairs = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2]), sys.argv[3:]
rules = []
for face_path, text_path in zip(pairs[::2], pairs[1::2]):
    font = TTFont(face_path)
    name = pathlib.Path(face_path).stem
    family = font["name"].getDebugName(1)
    bold = font["OS/2"].usWeightClass >= 700
    em = font["head"].unitsPerEm
    hhea = font["hhea"]

    options = subset.Options()
    options.flavor = "woff2"
    options.layout_features = ["kern"]
    options.hinting = False
    options.desubroutinize = True
    # The copyright and licence stay with the face.
    options.name_IDs = [0, 1, 2, 13, 14]
    options.drop_tables += ["FFTM"]
    subsetter = subset.Subsetter(options)
    subsetter.populate(text=pathlib.Path(text_path).read_text())
    subsetter.subset(font)
    subset.save_font(font, str(site / f"{name}.woff2"), options)

    def share(units):
        return f"{100 * units / em:.4f}%"

    rules.append(
        f'@font-face {{ font-family: "{family}"; font-weight: {700 if bold else 400}; font-display: swap; '
        f'src: url("{name}.woff2") format("woff2"); ascent-override: {share(hhea.ascent)}; '
        f"descent-override: {share(-hhea.descent)}; line-gap-override: {share(hhea.lineGap)}; }}"
    )
out.write_text("\n".join(rules) + "\n")
