"""Readers for the math tests: what a label drew, read back from its SVG
export, and the fonts' own numbers read with fontTools, so that expected
layouts are computed from the font files and never from the module."""

import base64
import contextlib
import functools
import re
import subprocess
import sys

from fontTools.pens.boundsPen import BoundsPen
from fontTools.ttLib import TTFont
from lxml import etree

import _corvanth_core as cc
from font_fixtures import FIRA_MATH, LIBERATION, STIX_MATH, SYMBOLS

SVG = "{http://www.w3.org/2000/svg}"
FONT_FILES = {
    "stix": STIX_MATH, "fira": FIRA_MATH, "symbols": SYMBOLS,
    "regular": LIBERATION["regular"], "italic": LIBERATION["italic"],
    "bold": LIBERATION["bold"], "bolditalic": LIBERATION["bolditalic"],
}


@functools.lru_cache(maxsize=None)
def _font_names_by_bytes():
    return {path.read_bytes(): name for name, path in FONT_FILES.items()}


@contextlib.contextmanager
def fontset(name):
    old = cc.get_mathtext_fontset()
    cc.set_mathtext_fontset(name)
    try:
        yield
    finally:
        cc.set_mathtext_fontset(old)


def _numbers(text):
    return [float(v) for v in re.findall(r"-?\d+(?:\.\d+)?(?:e-?\d+)?", text or "")]


def svg_draws(scene):
    """Every text and path element of the scene's SVG, in document order:
    dicts with kind 'text' (text, x, y, font, size, fill) or 'path' (d,
    points, fill, stroke, width)."""
    root = etree.fromstring(scene.to_svg().encode())
    families = {}
    for style in root.iter(SVG + "style"):
        for family, data in re.findall(r"font-family:'([^']+)';src:url\(data:font/ttf;base64,([^)]*)\)",
                                       style.text):
            families[family] = _font_names_by_bytes().get(base64.b64decode(data), "host")
    out = []
    for element in root.iter(SVG + "text", SVG + "path"):
        if element.getparent().tag == SVG + "defs":
            continue
        if element.tag == SVG + "text":
            family = re.match(r"'([^']+)'", element.get("font-family")).group(1)
            out.append(dict(kind="text", text=element.text or "", x=_numbers(element.get("x")),
                            y=_numbers(element.get("y")), font=families[family],
                            size=float(element.get("font-size")), fill=element.get("fill")))
        else:
            d = element.get("d")
            out.append(dict(kind="path", d=d, verbs=re.findall(r"[MLQCZ]", d), points=_numbers(d),
                            fill=element.get("fill"), stroke=element.get("stroke"),
                            width=float(element.get("stroke-width", "0"))))
    return out


def draw_math(text, size=20.0, x=0.0, y=100.0, **kwargs):
    scene = cc.Scene(1000.0, 400.0)
    scene.add_math(x, y, text, size, **kwargs)
    return svg_draws(scene)


def texts(draws):
    return [d for d in draws if d["kind"] == "text"]


def paths(draws):
    return [d for d in draws if d["kind"] == "path"]


class FontInfo:
    """One font file's numbers, in points at a given size."""

    def __init__(self, path):
        self.font = TTFont(str(path))
        self.upem = self.font["head"].unitsPerEm
        self.cmap = self.font.getBestCmap()
        self.glyph_set = self.font.getGlyphSet()
        self.math = self.font["MATH"].table if "MATH" in self.font else None

    def name(self, char):
        return self.cmap[ord(char)] if isinstance(char, str) else self.cmap[char]

    def scale(self, size):
        return size / self.upem

    def advance(self, char, size):
        return self.font["hmtx"][self.name(char)][0] * self.scale(size)

    def bounds_of(self, glyph, size):
        pen = BoundsPen(self.glyph_set)
        self.glyph_set[glyph].draw(pen)
        if pen.bounds is None:
            return (0.0, 0.0, 0.0, 0.0)
        return tuple(v * self.scale(size) for v in pen.bounds)

    def bounds(self, char, size):
        return self.bounds_of(self.name(char), size)

    def constant(self, name, size=None):
        """A MathConstants value: plain font units scaled to size, or the raw
        number (percentages) when size is None."""
        value = getattr(self.math.MathConstants, name)
        value = getattr(value, "Value", value)
        return value if size is None else value * self.scale(size)

    def variant_for(self, char, target, size):
        """The first vertical variant at least target tall, read from the font."""
        variants = self.math.MathVariants
        glyph = self.name(char)
        if glyph not in variants.VertGlyphCoverage.glyphs:
            return glyph
        construction = variants.VertGlyphConstruction[variants.VertGlyphCoverage.glyphs.index(glyph)]
        records = construction.MathGlyphVariantRecord
        for record in records:
            if record.AdvanceMeasurement * self.scale(size) >= target:
                return record.VariantGlyph
        return records[-1].VariantGlyph

    def italic(self, char, size):
        info = self.math.MathGlyphInfo.MathItalicsCorrectionInfo
        glyph = self.name(char)
        if glyph not in info.Coverage.glyphs:
            return 0.0
        return info.ItalicsCorrection[info.Coverage.glyphs.index(glyph)].Value * self.scale(size)

    def math_kern(self, char, corner, height, size):
        """corner: 'TopRight', 'TopLeft', 'BottomRight', 'BottomLeft'."""
        info = self.math.MathGlyphInfo.MathKernInfo
        glyph = self.name(char)
        if info is None or glyph not in info.MathKernCoverage.glyphs:
            return 0.0
        record = info.MathKernInfoRecords[info.MathKernCoverage.glyphs.index(glyph)]
        kern = getattr(record, corner + "MathKern")
        if kern is None:
            return 0.0
        k = self.scale(size)
        heights = [h.Value * k for h in kern.CorrectionHeight]
        index = next((i for i, h in enumerate(heights) if height < h), len(heights))
        return kern.KernValue[index].Value * k


@functools.lru_cache(maxsize=None)
def font_info(name):
    return FontInfo(FONT_FILES[name])


def lay_out_in_child(fontset_name, patterns, suffix="", repetitions=(60, 10000), drawn=True):
    """Measures and draws every pattern repeated, each label ended by suffix,
    in a child process with a wall-clock bound far above the milliseconds
    such labels take, so a label that hangs fails the test instead of
    hanging the suite. With `drawn`, every label must have a positive width."""
    code = f"""
import _corvanth_core as cc
cc.set_mathtext_fontset({fontset_name!r})
scene = cc.Scene(100, 100)
for pattern in {list(patterns)!r}:
    for repetitions in {tuple(repetitions)!r}:
        label = "$" + pattern * repetitions + {suffix!r} + "$"
        width, ascent, depth = scene.measure_math(label, 12)
        assert width > 0 or not {drawn!r}, (pattern, repetitions)
        scene.add_math(0, 50, label, 12)
print("ok")
"""
    done = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, done.stderr
    assert done.stdout.strip() == "ok"


def ink(draw):
    """The ink box (x0, y0, x1, y1, y down) of one draw of svg_draws: a text
    element's glyphs measured with fontTools from its font file at its
    positions, a path's points (control points included: glyph outlines
    have points at their extremes)."""
    if draw["kind"] == "path":
        xs, ys = draw["points"][0::2], draw["points"][1::2]
        return min(xs), min(ys), max(xs), max(ys)
    info = font_info(draw["font"])
    boxes = []
    for i, char in enumerate(draw["text"]):
        x = draw["x"][min(i, len(draw["x"]) - 1)]
        y = draw["y"][min(i, len(draw["y"]) - 1)]
        xmin, ymin, xmax, ymax = info.bounds(char, draw["size"])
        boxes.append((x + xmin, y - ymax, x + xmax, y - ymin))
    return union(boxes)


def union(boxes):
    boxes = list(boxes)
    return (min(b[0] for b in boxes), min(b[1] for b in boxes),
            max(b[2] for b in boxes), max(b[3] for b in boxes))
