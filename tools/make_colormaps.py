#!/usr/bin/env python3
"""Writes src/color/colormap_data.cpp: the built-in colormap tables and palettes.

The tables are the published colormaps sampled at 256 evenly spaced points,
taken from the packages that publish them (matplotlib for its own maps, the
ColorBrewer schemes, Turbo, cubehelix and berlin/managua/vanimo; colorcet for
the cet_ maps and the Glasbey sets; cmocean for the cmo_ maps). colorcet
publishes 8-bit values of its own (its hex palettes), which are taken as they
are; the maps published as floats become bytes as round(x * 255), halves away
from zero.

This is a tool, not a build step: run it by hand after
    pip install matplotlib colorcet cmocean
and commit the file it writes. The build itself needs none of them.

    python3 tools/make_colormaps.py [output.cpp]
"""

import math
import pathlib
import sys

import colorcet
import cmocean
import matplotlib
import numpy as np

OUTPUT = pathlib.Path(__file__).resolve().parent.parent / "src" / "color" / "colormap_data.cpp"

CATEGORIES = [
    ("perceptually_uniform", "cividis inferno magma plasma viridis"),
    ("sequential",
     "Blues BuGn BuPu GnBu Grays Greens Greys OrRd Oranges PuBu PuBuGn PuRd Purples RdPu "
     "Reds Wistia YlGn YlGnBu YlOrBr YlOrRd afmhot autumn binary bone cet_bgy cet_bgyw "
     "cet_blues cet_bmw cet_bmy cet_dimgray cet_fire cet_gouldian cet_gray cet_kb cet_kbc "
     "cet_kbgyw cet_kg cet_kgy cet_kr cmo_algae cmo_amp cmo_deep cmo_dense cmo_gray "
     "cmo_haline cmo_ice cmo_matter cmo_oxy cmo_rain cmo_solar cmo_speed cmo_tempo "
     "cmo_thermal cmo_turbid cool copper gist_gray gist_grey gist_heat gist_yarg gist_yerg "
     "gray grays grey hot pink spring summer winter"),
    ("diverging",
     "BrBG PRGn PiYG PuOr RdBu RdGy RdYlBu RdYlGn Spectral berlin bwr cet_bjy cet_bkr "
     "cet_bky cet_bwy cet_coolwarm cet_cwr cet_gwv cmo_balance cmo_curl cmo_delta cmo_diff "
     "cmo_tarn coolwarm managua seismic vanimo"),
    ("cyclic", "cet_colorwheel cet_isolum cmo_phase hsv twilight twilight_shifted"),
    ("miscellaneous",
     "CMRmap brg cet_rainbow cet_rainbow4 cmo_topo cubehelix flag gist_earth gist_ncar "
     "gist_rainbow gist_stern gnuplot gnuplot2 jet nipy_spectral ocean prism rainbow "
     "terrain turbo"),
]

# Names that share the table of another name.
ALIASES = {
    "Grays": "Greys",
    "grays": "Greys",
    "grey": "gray",
    "gist_grey": "gist_gray",
    "gist_yerg": "gist_yarg",
}

# Palettes whose colours are fixed by name; the Glasbey sets come from colorcet.
FIXED_PALETTES = {
    "Accent": "7fc97f beaed4 fdc086 ffff99 386cb0 f0027f bf5b17 666666",
    "Dark2": "1b9e77 d95f02 7570b3 e7298a 66a61e e6ab02 a6761d 666666",
    "Paired": "a6cee3 1f78b4 b2df8a 33a02c fb9a99 e31a1c fdbf6f ff7f00 cab2d6 6a3d9a ffff99 b15928",
    "Pastel1": "fbb4ae b3cde3 ccebc5 decbe4 fed9a6 ffffcc e5d8bd fddaec f2f2f2",
    "Pastel2": "b3e2cd fdcdac cbd5e8 f4cae4 e6f5c9 fff2ae f1e2cc cccccc",
    "Set1": "e41a1c 377eb8 4daf4a 984ea3 ff7f00 ffff33 a65628 f781bf 999999",
    "Set2": "66c2a5 fc8d62 8da0cb e78ac3 a6d854 ffd92f e5c494 b3b3b3",
    "Set3": "8dd3c7 ffffb3 bebada fb8072 80b1d3 fdb462 b3de69 fccde5 d9d9d9 bc80bd ccebc5 ffed6f",
    "okabe_ito": "000000 e69f00 56b4e9 009e73 f0e442 0072b2 d55e00 cc79a7",
    "sns_bright": "023eff ff7c00 1ac938 e8000b 8b2be2 9f4800 f14cc1 a3a3a3 ffc400 00d7ff",
    "sns_colorblind": "0173b2 de8f05 029e73 d55e00 cc78bc ca9161 fbafe4 949494 ece133 56b4e9",
    "sns_dark": "001c7f b1400d 12711c 8c0800 591e71 592f0d a23582 3c3c3c b8850a 006374",
    "sns_deep": "4c72b0 dd8452 55a868 c44e52 8172b3 937860 da8bc3 8c8c8c ccb974 64b5cd",
    "sns_muted": "4878d0 ee854a 6acc64 d65f5f 956cb4 8c613c dc7ec0 797979 d5bb67 82c6e2",
    "sns_pastel": "a1c9f4 ffb482 8de5a1 ff9f9b d0bbff debb9b fab0e4 cfcfcf fffea3 b9f2f0",
    "tab10": "1f77b4 ff7f0e 2ca02c d62728 9467bd 8c564b e377c2 7f7f7f bcbd22 17becf",
    "tab20": "1f77b4 aec7e8 ff7f0e ffbb78 2ca02c 98df8a d62728 ff9896 9467bd c5b0d5 "
             "8c564b c49c94 e377c2 f7b6d2 7f7f7f c7c7c7 bcbd22 dbdb8d 17becf 9edae5",
    "tab20b": "393b79 5254a3 6b6ecf 9c9ede 637939 8ca252 b5cf6b cedb9c 8c6d31 bd9e39 "
              "e7ba52 e7cb94 843c39 ad494a d6616b e7969c 7b4173 a55194 ce6dbd de9ed6",
    "tab20c": "3182bd 6baed6 9ecae1 c6dbef e6550d fd8d3c fdae6b fdd0a2 31a354 74c476 "
              "a1d99b c7e9c0 756bb1 9e9ac8 bcbddc dadaeb 636363 969696 bdbdbd d9d9d9",
}

GLASBEY = {
    "cet_glasbey": ("glasbey", "d60000 8c3bff 018700"),
    "cet_glasbey_cool": ("glasbey_cool", "0c69ff 08954d 00cae4"),
    "cet_glasbey_dark": ("glasbey_dark", "d60000 8c3bff 018700"),
    "cet_glasbey_hv": ("glasbey_hv", "2fa1da fb4f2f e4ae38"),
    "cet_glasbey_light": ("glasbey_light", "d60000 018700 b500ff"),
    "cet_glasbey_warm": ("glasbey_warm", "d60000 ff62f7 ac9c00"),
}

# Rows every generated block must reproduce: (name, entry, colour).
REFERENCE_ROWS = [
    ("viridis", 0, (68, 1, 84)),
    ("viridis", 1, (68, 2, 86)),
    ("viridis", 128, (33, 145, 140)),
    ("viridis", 255, (253, 231, 37)),
    ("Greys", 0, (255, 255, 255)),
    ("Greys", 255, (0, 0, 0)),
    ("jet", 0, (0, 0, 128)),
    ("jet", 255, (128, 0, 0)),
    ("twilight", 0, (226, 217, 226)),
    ("twilight", 255, (226, 217, 226)),
] + [("gray", i, (i, i, i)) for i in range(256)]


def to_byte(x):
    """round(clamp(x, 0, 1) * 255), halves away from zero."""
    v = min(max(float(x), 0.0), 1.0) * 255.0
    whole = math.floor(v)
    return int(whole + 1 if v - whole >= 0.5 else whole)


def published_colormap(name):
    """The matplotlib colormap object that publishes `name`."""
    if name.startswith("cmo_"):
        return cmocean.cm.cmap_d[name[len("cmo_"):]]
    return matplotlib.colormaps[name]


def hex_colours(text):
    return [tuple(int(h[i:i + 2], 16) for i in (0, 2, 4)) for h in text.replace("#", " ").split()]


def colorcet_bytes(name):
    """colorcet's own 8-bit values of a map or palette (256 entries)."""
    colours = hex_colours(" ".join(colorcet.palette[name]))
    assert len(colours) == 256, name
    return colours


def sample(name):
    if name.startswith("cet_"):
        return colorcet_bytes(name[len("cet_"):])
    rgba = published_colormap(name)(np.linspace(0.0, 1.0, 256))
    return [tuple(to_byte(c) for c in row[:3]) for row in rgba]


def palettes():
    result = {name: hex_colours(text) for name, text in FIXED_PALETTES.items()}
    # Where matplotlib publishes the same palette, it must agree.
    for name, colours in result.items():
        if name in matplotlib.colormaps:
            published = [tuple(to_byte(c) for c in rgb) for rgb in matplotlib.colormaps[name].colors]
            assert published == colours, f"palette {name} differs from matplotlib's"
    for name, (source, first) in GLASBEY.items():
        colours = colorcet_bytes(source)
        assert colours[:3] == hex_colours(first), f"palette {name} starts {colours[:3]}"
        result[name] = colours
    return dict(sorted(result.items(), key=lambda item: item[0].encode()))


def byte_literal(data, indent, per_line=32):
    lines = []
    for start in range(0, len(data), per_line):
        chunk = data[start:start + per_line]
        lines.append(indent + '"' + "".join(f"\\x{b:02x}" for b in chunk) + '"')
    return "\n".join(lines)


def main():
    output = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else OUTPUT
    entries = []  # (name, category index)
    for code, (_, names) in enumerate(CATEGORIES):
        entries += [(name, code) for name in names.split()]
    assert len(entries) == 127 and len({n for n, _ in entries}) == 127
    entries.sort(key=lambda entry: entry[0].encode())

    tables = {}  # stored name -> 256 colours, in registry order of first use
    for name, _ in entries:
        stored = ALIASES.get(name, name)
        if stored not in tables:
            tables[stored] = sample(stored)
    assert len(tables) == 122, len(tables)
    for name, index, colour in REFERENCE_ROWS:
        got = tables[ALIASES.get(name, name)][index]
        assert got == colour, f"{name}[{index}] is {got}, expected {colour}"
    table_index = {name: i for i, name in enumerate(tables)}
    category_names = [
        "PerceptuallyUniform", "Sequential", "Diverging", "Cyclic", "Miscellaneous"]

    out = [
        "// Generated by tools/make_colormaps.py from the published colormaps; do not edit.",
        "// Each table is 256 (r, g, b) entries, 768 bytes, low end first.",
        '#include "colormap_data.hpp"',
        "",
        "namespace corvanth::colormap_data {",
        "",
        "const char* const kTables[kTableCount] = {",
    ]
    for name, colours in tables.items():
        out.append(f"    // {name}")
        out.append(byte_literal(bytes(c for rgb in colours for c in rgb), "    ") + ",")
    out += ["};", "", "const ColormapEntry kColormaps[kColormapCount] = {"]
    for name, code in entries:
        stored = ALIASES.get(name, name)
        out.append(f'    {{"{name}", {table_index[stored]}, '
                   f"Category::{category_names[code]}}},")
    out += ["};", "", "const PaletteEntry kPalettes[kPaletteCount] = {"]
    all_palettes = palettes()
    assert len(all_palettes) == 25
    for name, colours in all_palettes.items():
        out.append(f'    {{"{name}", {len(colours)},')
        out.append(byte_literal(bytes(c for rgb in colours for c in rgb), "     ") + "},")
    out += ["};", "", "}  // namespace corvanth::colormap_data", ""]
    output.write_text("\n".join(out))
    print(f"wrote {output}: {len(tables)} tables, {len(entries)} names, {len(all_palettes)} palettes")


if __name__ == "__main__":
    main()
