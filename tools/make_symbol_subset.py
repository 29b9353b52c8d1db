"""Makes fonts/DejaVuSans-Symbols.ttf, the math symbol face, from DejaVu Sans 2.37.

The subset maps exactly the code points below (838 of them) and nothing else;
its name table keeps the original family "DejaVu Sans", style "Book", version
"Version 2.37" and PostScript name "DejaVuSans". Glyph outlines, hinting and
layout tables of the kept glyphs are kept as they are.

    python3 tools/make_symbol_subset.py path/to/DejaVuSans.ttf [output.ttf]

fontTools (PyPI) does the subsetting; the result is the same bytes for the same
input and fontTools version.
"""

import pathlib
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

# Inclusive ranges of the code points the symbol face maps.
SYMBOL_RANGES = [
    (0x00AC, 0x00AC), (0x00B0, 0x00B1), (0x00B7, 0x00B7), (0x00D7, 0x00D7),
    (0x00F7, 0x00F7), (0x2000, 0x2064), (0x206A, 0x206F), (0x2100, 0x2109),
    (0x210B, 0x2149), (0x214B, 0x214B), (0x214E, 0x214E), (0x2190, 0x2311),
    (0x2318, 0x2319), (0x231C, 0x2321), (0x2324, 0x2328), (0x232B, 0x232C),
    (0x2373, 0x2375), (0x237A, 0x237A), (0x237D, 0x237D), (0x2387, 0x2387),
    (0x2394, 0x2394), (0x239B, 0x23AE), (0x23CE, 0x23CF), (0x23E3, 0x23E3),
    (0x23E5, 0x23E5), (0x23E8, 0x23E8), (0x25A0, 0x25FF), (0x2660, 0x266F),
    (0x27C5, 0x27C6), (0x27E0, 0x27E0), (0x27E6, 0x27EB), (0x27F0, 0x27FF),
    (0x2906, 0x2907), (0x290A, 0x290B), (0x2940, 0x2941), (0x2A00, 0x2A02),
    (0x2A0C, 0x2A1C), (0x2A2F, 0x2A2F), (0x2A6A, 0x2A6B), (0x2A7D, 0x2AA0),
    (0x2AAE, 0x2ABA), (0x2AF9, 0x2AFA),
]
EXPECTED_COUNT = 838
EXPECTED_NAMES = {1: "DejaVu Sans", 2: "Book", 5: "Version 2.37", 6: "DejaVuSans"}


def symbol_code_points():
    points = [cp for lo, hi in SYMBOL_RANGES for cp in range(lo, hi + 1)]
    assert len(points) == EXPECTED_COUNT, len(points)
    return points


def make_subset(source, target):
    points = symbol_code_points()
    options = subset.Options()
    options.layout_features = ["*"]  # the math engine may use any feature of these glyphs
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.notdef_outline = True
    options.drop_tables += ["FFTM"]  # FontForge's timestamps: nothing to subset
    options.recalc_timestamp = False
    font = TTFont(source, recalcTimestamp=False)  # keep the bytes reproducible
    missing = [cp for cp in points if cp not in font.getBestCmap()]
    if missing:
        raise SystemExit(f"{source} lacks {len(missing)} symbol code points, e.g. U+{missing[0]:04X}")
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=points)
    subsetter.subset(font)
    font.save(target)
    check(target, points)


def check(target, points):
    font = TTFont(target)
    mapped = set()
    for table in font["cmap"].tables:
        if table.isUnicode():
            mapped.update(table.cmap)
    if mapped != set(points):
        raise SystemExit(f"{target} maps {len(mapped)} code points, not the {len(points)} wanted")
    for name_id, text in EXPECTED_NAMES.items():
        if font["name"].getDebugName(name_id) != text:
            raise SystemExit(f"{target}: name {name_id} is {font['name'].getDebugName(name_id)!r}")


def main(argv):
    if len(argv) not in (2, 3):
        raise SystemExit(__doc__)
    root = pathlib.Path(__file__).resolve().parent.parent
    target = pathlib.Path(argv[2]) if len(argv) == 3 else root / "fonts" / "DejaVuSans-Symbols.ttf"
    make_subset(argv[1], target)
    print(f"wrote {target} ({target.stat().st_size} bytes)")


if __name__ == "__main__":
    main(sys.argv)
