"""Glyphs that stretch to any size: delimiters, radical signs and arrows
built from the parts of the fonts' MATH glyph assemblies where the largest
ready-made size variant falls short, and the horizontal stretchy
constructions (braces over and under a box, arrows over it, arrows as long
as their labels). What a label drew is read back from its SVG (lxml), its
PNG (Pillow) and its PDF (pdftotext); the parts, their sizes and the
assembly rules come from the font files (fontTools)."""

import io
import re
import subprocess
import sys

import numpy as np
import pytest
from PIL import Image

import _corvanth_core as cc
import pdf_tools
from math_helpers import fontset, font_info, ink, svg_draws, union

S = 12.0
X, Y = 20.0, 300.0  # where every label is drawn
FONTSETS = {"stix": "stix", "sans": "fira"}  # the set and its math font's file


def matrix_body(rows, columns=1):
    return r" \\ ".join([" & ".join("abcdefgh"[:columns])] * rows)


def matrix(rows, columns=1):
    return r"\begin{matrix} %s \end{matrix}" % matrix_body(rows, columns)


def nested_fraction(depth):
    label = "a"
    for i in range(depth):
        label = r"\frac{%s}{%s}" % (label, "bcdefghij"[i % 9])
    return label


# The labels that looked wrong before the parts were assembled: delimiters
# that did not enclose their content, in both font sets, and larger ones.
TALL_DELIMITERS = [
    r"\left( %s \right)" % matrix(7),
    r"\left( %s \right)" % matrix(12),
    r"\left| %s \right|" % matrix(2, 2),
    r"\left[ %s \right]" % matrix(5),
    r"\left\{ %s \right\}" % matrix(16),
    r"\left\lfloor %s \right\rceil" % matrix(20),
    r"\left\| %s \right\Vert" % matrix(9),
    r"\left( %s \middle| %s \right)" % (matrix(10), matrix(3)),
    r"\begin{pmatrix} %s \end{pmatrix}" % matrix_body(40),
]


@pytest.fixture(params=sorted(FONTSETS))
def math_set(request):
    with fontset(request.param):
        yield request.param


def drawn(label, size=S):
    scene = cc.Scene(1200.0, 1000.0)
    scene.add_math(X, Y, "$" + label + "$", size)
    return scene, svg_draws(scene)


def measured(label, size=S):
    width, ascent, depth = cc.Scene(1.0, 1.0).measure_math("$" + label + "$", size)
    return X, Y - ascent, X + width, Y + depth


def is_content(draw):
    """A letter of the content (the parts and signs are symbols or paths)."""
    return draw["kind"] == "text" and draw["text"].isalnum()


def inside(box, outer, slack=0.05):
    return (box[0] >= outer[0] - slack and box[1] >= outer[1] - slack and
            box[2] <= outer[2] + slack and box[3] <= outer[3] + slack)


def dark(png_bytes):
    """Pixels darker than mid grey, as a boolean image."""
    image = np.asarray(Image.open(io.BytesIO(png_bytes)).convert("L")).astype(int)
    return image < 128


def assembled_parts(draws, font_name):
    """The text elements that are parts of an assembly of the font: characters
    whose glyph is a part of some GlyphAssembly of its MATH table."""
    info = font_info(font_name)
    variants = info.math.MathVariants
    parts = set()
    for construction in list(variants.VertGlyphConstruction) + list(variants.HorizGlyphConstruction):
        if construction.GlyphAssembly:
            parts.update(p.glyph for p in construction.GlyphAssembly.PartRecords)
    return [d for d in draws if d["kind"] == "text" and d["font"] == font_name and len(d["text"]) == 1
            and info.cmap.get(ord(d["text"])) in parts]


# --- vertical assembly -----------------------------------------------------

@pytest.mark.parametrize("label", TALL_DELIMITERS)
def test_tall_delimiters_span_their_content(math_set, label):
    scene, draws = drawn(label)
    content = union(ink(d) for d in draws if is_content(d))
    delimiters = [d for d in draws if not is_content(d)]
    lefts = [ink(d) for d in delimiters if ink(d)[2] <= content[0]]
    rights = [ink(d) for d in delimiters if ink(d)[0] >= content[2]]
    assert lefts and rights
    for side in (union(lefts), union(rights)):
        assert side[1] <= content[1] + 0.05 and side[3] >= content[3] - 0.05, (side, content)
    # The picture agrees: in the PNG the columns of each delimiter are inked
    # over every row the content's letters reach.
    dpi = 144.0
    k = dpi / 72.0
    px = dark(scene.to_png(dpi))
    rows = slice(int(np.ceil(content[1] * k)) + 1, int(content[3] * k) - 1)
    for side in (union(lefts), union(rights)):
        columns = px[rows, int(side[0] * k):int(np.ceil(side[2] * k)) + 1]
        assert columns.any(axis=1).all(), (label, side)


@pytest.mark.parametrize("label", TALL_DELIMITERS + [
    r"\sqrt{%s}" % nested_fraction(3), r"\sqrt{%s}" % matrix(25), r"\sqrt[3]{%s}" % matrix(8),
])
def test_every_part_lies_inside_the_measured_box(math_set, label):
    _, draws = drawn(label)
    box = measured(label)
    for draw in draws:
        assert inside(ink(draw), box), (draw.get("text"), ink(draw), box)


@pytest.mark.parametrize("label", [
    r"\sqrt{\frac{\frac{\frac{a}{b}}{c}}{\frac{d}{\frac{e}{f}}}}",
    r"\sqrt{%s}" % nested_fraction(6),
    r"\sqrt{%s}" % matrix(30),
    r"\sqrt[n]{%s}" % matrix(12),
])
def test_the_radical_sign_reaches_its_radicands_bottom(math_set, label):
    _, draws = drawn(label)
    # The sign and the rule over the radicand come first, then the radicand
    # (an index, if any, last).
    sign, rule = ink(draws[0]), ink(draws[1])
    radicand = union(ink(d) for d in draws[2:] if ink(d)[0] >= rule[0] - 0.05)
    assert sign[3] >= radicand[3] - 0.05, (sign, radicand)
    assert sign[1] == pytest.approx(rule[1], abs=0.05)  # the sign's top meets the rule


# Delimiters whose parts all have characters, so the SVG shows each part as
# text at its place.
@pytest.mark.parametrize("font_set, delimiter", [
    ("stix", "("), ("stix", "["), ("stix", "{"), ("stix", "|"),
    ("sans", "("), ("sans", "["), ("sans", "{"),
])
def test_assemblies_follow_the_fonts_parts_and_repeat_extenders_no_more_than_needed(font_set, delimiter):
    info = font_info(FONTSETS[font_set])
    variants = info.math.MathVariants
    construction = variants.VertGlyphConstruction[variants.VertGlyphCoverage.glyphs.index(info.name(delimiter))]
    records = construction.GlyphAssembly.PartRecords
    k = info.scale(S)
    content = matrix(40)
    written = {"(": "(", "[": "[", "{": r"\{", "|": "|"}[delimiter]
    with fontset(font_set):
        _, ascent, depth = cc.Scene(1, 1).measure_math("$" + content + "$", S)
        _, draws = drawn(r"\left%s %s \right." % (written, content))
    axis = info.constant("AxisHeight", S)
    target = 2 * max(ascent - axis, depth + axis, 0)
    assert target > construction.MathGlyphVariantRecord[-1].AdvanceMeasurement * k  # no variant suffices

    parts = [d for d in draws if d["kind"] == "text" and not d["text"].isalnum()]
    assert not [d for d in draws if d["kind"] == "path"]
    glyphs = [info.cmap[ord(d["text"])] for d in parts]
    # Bottom to top: each fixed part once, each extender r times.
    fixed = [p for p in records if not p.PartFlags & 1]
    extenders = [p for p in records if p.PartFlags & 1]
    r, rest = divmod(len(glyphs) - len(fixed), len(extenders))
    assert rest == 0 and r >= 1
    sequence = [p for p in records for _ in range(r if p.PartFlags & 1 else 1)]
    assert glyphs == [p.glyph for p in sequence]
    # One overlap at every joint, within the font's bounds for it.
    baselines = [d["y"][0] for d in parts]
    steps = [a - b for a, b in zip(baselines, baselines[1:])]  # y grows downward
    overlaps = [p.FullAdvance * k - step for p, step in zip(sequence, steps)]
    least = variants.MinConnectorOverlap * k
    widest = max(least, min(min(a.EndConnectorLength, b.StartConnectorLength)
                            for a, b in zip(sequence, sequence[1:])) * k)
    assert max(overlaps) - min(overlaps) < 2e-3
    assert least - 2e-3 <= overlaps[0] <= widest + 2e-3
    # Long enough, and one repeat fewer could not reach the target.
    length = sum(p.FullAdvance for p in sequence) * k - sum(overlaps)
    assert length >= target - 2e-3
    fewer = [p for p in records for _ in range(r - 1 if p.PartFlags & 1 else 1)]
    assert sum(p.FullAdvance for p in fewer) * k - (len(fewer) - 1) * least < target


def test_the_joints_of_an_assembled_bar_are_no_darker_than_its_stem(math_set):
    # A bar of many overlapping parts, a fraction of a pixel off the grid so
    # its edges are partly covered: every row of the stem is the same in the
    # PNG (an overlap covered twice would darken its edge pixels).
    label = r"\left| %s \right." % matrix(30)
    offset = 0.37
    scene = cc.Scene(200.0, 600.0)
    scene.add_math(X + offset, Y, "$" + label + "$", S)
    k = 2.0  # 144 dpi
    gray = np.asarray(Image.open(io.BytesIO(scene.to_png(72.0 * k))).convert("L")).astype(int)
    _, draws = drawn(label)
    bar = union(ink(d) for d in draws if not is_content(d))
    left, right = int((bar[0] + offset) * k) - 1, int(np.ceil((bar[2] + offset) * k)) + 1
    top, bottom = bar[1] * k, bar[3] * k
    margin = 0.1 * (bottom - top)
    stem = gray[int(top + margin):int(bottom - margin), left:right]
    assert (stem < 128).any(axis=1).all()
    assert np.abs(stem - stem[0]).max() <= 2


@pytest.mark.parametrize("font_set, label, char", [
    ("stix", r"\left( %s \right)" % matrix(3), "("),
    ("stix", r"\left[ %s \right]" % matrix(4), "["),
    ("stix", r"\left\{ \frac{a}{b} \right\}", "{"),
    ("sans", r"\left( %s \right)" % matrix(6), "("),
    ("sans", r"\left| %s \right|" % matrix(6), "|"),
    ("sans", r"\left\lfloor %s \right\rfloor" % matrix(5), "\u230a"),
])
def test_labels_a_variant_fits_keep_the_variant(font_set, label, char):
    info = font_info(FONTSETS[font_set])
    inner = label.split(" ", 1)[1].rsplit(" ", 1)[0]
    with fontset(font_set):
        _, ascent, depth = cc.Scene(1, 1).measure_math("$" + inner + "$", S)
        _, draws = drawn(label)
    axis = info.constant("AxisHeight", S)
    target = 2 * max(ascent - axis, depth + axis, 0)
    expected = info.variant_for(char, target, S)
    assert expected != info.name(char)  # the test needs a real variant
    variants = info.math.MathVariants
    records = variants.VertGlyphConstruction[variants.VertGlyphCoverage.glyphs.index(info.name(char))]
    measure = {r.VariantGlyph: r.AdvanceMeasurement for r in records.MathGlyphVariantRecord}
    assert measure[expected] * info.scale(S) >= target  # and it suffices
    left = draws[0]
    assert left["kind"] == "path"
    xmin, ymin, xmax, ymax = info.bounds_of(expected, S)
    box = ink(left)
    assert box[3] - box[1] == pytest.approx(ymax - ymin, abs=0.05)
    assert (box[1] + box[3]) / 2 == pytest.approx(Y - axis, abs=0.05)
    assert not assembled_parts(draws, FONTSETS[font_set])


@pytest.mark.parametrize("font_set, label, extracted", [
    ("stix", r"\left( %s \right)" % matrix(12), "()"),
    ("stix", r"\left| %s \right|" % matrix(2, 2), "||"),
    ("stix", r"\left\{ %s \right\}" % matrix(10), "{}"),
    ("sans", r"\left[ %s \right]" % matrix(14), "[]"),
    ("sans", r"\left( %s \middle| %s \right)" % (matrix(12), matrix(2)), "(|)"),
])
def test_an_assembled_delimiter_is_its_character_once_in_pdf(font_set, label, extracted):
    with fontset(font_set):
        scene = cc.Scene(300, 600)
        scene.add_math(20, 300, "$" + label + "$", S)
        document = scene.to_pdf()
        # An assembly: more than one part on each side.
        assert len(assembled_parts(svg_draws(scene), FONTSETS[font_set])) >= 2 * len(extracted)
    words = pdf_tools.text(document)
    assert "".join(re.findall(r"[()\[\]{}|]", words)) == extracted, words
    pdf_tools.check(document)


# --- horizontal constructions ----------------------------------------------

WIDE = "a+b+c+d+e+f+g+h+i+j+k+l+m+n+o+p+q+r+s"  # wider than every ready-made brace


# (label, its base, how many draws its ^ or _ label makes, whether the
# glyph goes above the base)
@pytest.mark.parametrize("label, base_label, labels, above", [
    (r"\overbrace{x+y}", "x+y", 0, True),
    (r"\overbrace{%s}^{n}" % WIDE, WIDE, 1, True),
    (r"\underbrace{x_1+x_2}_{k}", "x_1+x_2", 1, False),
    (r"\underbrace{%s}_{m}" % WIDE, WIDE, 1, False),
    (r"\overrightarrow{AB}", "AB", 0, True),
    (r"\overrightarrow{ABCDEFGHIJKLMNOP}", "ABCDEFGHIJKLMNOP", 0, True),
    (r"\overleftarrow{PQRSTUVWXYZ}", "PQRSTUVWXYZ", 0, True),
])
def test_braces_and_arrows_span_their_base(math_set, label, base_label, labels, above):
    scene, draws = drawn(label)
    _, base_draws = drawn(base_label)
    # The base's draws come first (centred when the glyph is wider), then
    # the stretched glyph's (one or more elements), then the label's.
    n = len(base_draws)
    shift = ink(draws[0])[0] - ink(base_draws[0])[0]
    base = union(ink(d) for d in base_draws)
    base = (base[0] + shift, base[1], base[2] + shift, base[3])
    # The glyph is as long as the base's box; its ink may stop short of the
    # ends by its side bearings (an arrowhead's is 0.06 em in STIX Two Math).
    base_box = measured(base_label)
    left, right = base_box[0] + shift, base_box[2] + shift
    glyph = union(ink(d) for d in draws[n:len(draws) - labels])
    bearing = 0.08 * S
    assert glyph[0] <= left + bearing and glyph[2] >= right - bearing, (glyph, left, right)
    if above:
        assert glyph[3] <= base[1] + 0.05
    else:
        assert glyph[1] >= base[3] - 0.05
    box = measured(label)
    for draw in draws[n:]:  # every part of the glyph, and the label
        assert inside(ink(draw), box), (draw.get("text"), ink(draw), box)
    # In the PNG, the band between the base and the box's far edge is inked
    # in every column the base spans.
    dpi = 144.0
    k = dpi / 72.0
    px = dark(scene.to_png(dpi))
    columns = slice(int(np.ceil((left + bearing) * k)), int((right - bearing) * k))
    if above:
        band = slice(int(box[1] * k), int(base[1] * k))
    else:
        band = slice(int(np.ceil(base[3] * k)), int(np.ceil(box[3] * k)) + 1)
    assert px[band, columns].any(axis=0).all(), label
    assert cc.Scene(1, 1).math_unknown_commands("$" + label + "$", S) == []


@pytest.mark.parametrize("label, over", [
    (r"\overbrace{%s}^{n}" % WIDE, True),
    (r"\underbrace{%s}_{n}" % WIDE, False),
])
def test_brace_labels_are_set_as_limits(math_set, label, over):
    _, draws = drawn(label)
    n = [d for d in draws if d["kind"] == "text" and d["text"] in ("n", "\U0001d45b")][-1]
    brace = union(ink(d) for d in draws if d["kind"] == "path" or not d["text"].isalnum())
    label_box = ink(n)
    width = measured(label)[2] - X
    assert (label_box[0] + label_box[2]) / 2 - X == pytest.approx(width / 2, abs=0.5)  # centred
    if over:
        assert label_box[3] <= brace[1]
    else:
        assert label_box[1] >= brace[3]
    assert n["size"] < S  # a script


@pytest.mark.parametrize("label, above, below", [
    (r"A \xrightarrow{f} B", "f", ""),
    (r"A \xrightarrow{\mathrm{a\ long\ label}} B", "alonglabel", ""),
    (r"A \xleftarrow[g]{h} B", "h", "g"),
    (r"A \xleftarrow[\mathrm{below\ it}]{} B", "", "belowit"),
])
def test_labelled_arrows_reach_past_their_labels(math_set, label, above, below):
    scene, draws = drawn(label)
    letters = [d for d in draws if is_content(d)]
    a, b, between = letters[0], letters[-1], letters[1:-1]
    assert len(between) == len(above) + len(below)
    assert all(d["size"] < S for d in between)  # script size
    arrow = union(ink(d) for d in draws if not is_content(d))
    label_ink = union(ink(d) for d in between)
    assert arrow[0] < label_ink[0] and arrow[2] > label_ink[2]
    assert ink(a)[2] < arrow[0] and arrow[2] < ink(b)[0]
    # The arrow's own draws come first, then the label above, then below.
    for d in between[:len(above)]:
        assert ink(d)[3] <= arrow[1]
    for d in between[len(above):]:
        assert ink(d)[1] >= arrow[3]
    # The arrow in the PNG runs along the whole label.
    dpi = 144.0
    k = dpi / 72.0
    px = dark(scene.to_png(dpi))
    rows = slice(int(arrow[1] * k), int(np.ceil(arrow[3] * k)) + 1)
    columns = slice(int(np.ceil(label_ink[0] * k)), int(label_ink[2] * k))
    assert px[rows, columns].any(axis=0).all()


def test_a_short_base_keeps_the_plain_glyph(math_set):
    # A base narrower than the arrow: the arrow is the character's own glyph.
    _, draws = drawn(r"\overrightarrow{x}")
    assert [d["text"] for d in draws if d["kind"] == "text" and not d["text"].isalnum()] == ["\u2192"]


# --- hostile sizes -----------------------------------------------------------

def test_hostile_targets_stay_small_and_fast():
    # Each label in a child with a wall-clock bound far above the fraction of
    # a second they take: a target of 1e30 pt or more, tens of thousands of
    # rows, 10,000 nested pairs. The parts written to the SVG stay below the
    # repeat cap (1,000 extenders per glyph) plus the fixed parts.
    code = r"""
import re, _corvanth_core as cc
rows = r"\begin{matrix}" + r"a\\" * 20000 + r"\end{matrix}"
labels = [
    (r"$\left(" + rows + r"\right)$", 12.0),
    (r"$\sqrt{" + rows + r"}$", 12.0),
    (r"$\left\{\begin{matrix}a\\b\end{matrix}\right\}$", 1e30),
    (r"$\left(\begin{matrix}a\\b\\c\end{matrix}\right)$", 3e38),
    (r"$" + r"\left(" * 10000 + "x" + r"\right)" * 10000 + "$", 12.0),
    (r"$\overbrace{" + "a+" * 20000 + "}^{n}$", 12.0),
    (r"$\xrightarrow{" + "a" * 20000 + "}$", 12.0),
]
for fontset in ("stix", "sans"):
    cc.set_mathtext_fontset(fontset)
    for label, size in labels:
        scene = cc.Scene(400, 400)
        scene.measure_math(label, size)
        scene.add_math(10, 200, label, size)
        svg = scene.to_svg()
        scene.to_png(dpi=36.0)
        scene.to_pdf()
        parts = len(re.findall("[\u239b-\u23ad]", svg))
        assert parts <= 2 * 1000 + 10, (fontset, label[:30], parts)
print("ok")
"""
    done = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, timeout=300)
    assert done.returncode == 0, done.stderr
    assert done.stdout.strip() == "ok"
