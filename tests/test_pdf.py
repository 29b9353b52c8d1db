"""Scene.to_pdf: every document passes qpdf's check, opens in pypdf and
renders with pdftoppm without a warning; text is read back with pdftotext
and pypdf, fonts with fontTools, pixels compared with the PNG export."""

import io
import math
import pathlib
import re
import threading

import numpy as np
import pytest
from fontTools.pens.boundsPen import BoundsPen
from fontTools.ttLib import TTFont

import _corvanth_core as cc
import pdf_tools
from pixel_helpers import refusals_during_export

FONTS = pathlib.Path(__file__).resolve().parent.parent / "fonts"
LIBERATION = FONTS / "LiberationSans-Regular.ttf"
BLACK = (0, 0, 0, 255)
RED = (255, 0, 0, 255)


def export(scene, **kwargs):
    """The document and its pypdf reader, after every check."""
    data = scene.to_pdf(**kwargs)
    assert isinstance(data, bytes)
    return data, pdf_tools.check(data)


def drawing_operators(content):
    """The content stream without the page's flip: what the scene drew."""
    return content.split(" cm\n", 1)[1]


def f32(value):
    return np.float32(value)


def shortest32(value):
    """The shortest decimal that reads back the 32-bit value, positional
    (independent of numpy's print options)."""
    return np.format_float_positional(np.float32(value), unique=True, trim="-")


# ---- page ----------------------------------------------------------------------

def decimal_zeros(n):
    return "0" * n


@pytest.mark.parametrize("width, height, shown", [
    (0.0, 10.0, "0 x 10"),
    (-1.0, 10.0, "-1 x 10"),
    (10.0, float("nan"), "10 x NaN"),
    (10.0, float("inf"), "10 x inf"),
    (1e300, 10.0, "1" + decimal_zeros(300) + " x 10"),     # infinite as a 32-bit float
    (1e-50, 2.5, "0." + decimal_zeros(49) + "1 x 2.5"),   # zero as a 32-bit float
])
def test_size_check(width, height, shown):
    with pytest.raises(ValueError) as error:
        cc.Scene(width, height).to_pdf()
    assert str(error.value) == f"figure size must be positive, got {shown} pt"


@pytest.mark.parametrize("width, written", [
    (1e-40, 1e-6),  # subnormal: Ghostscript would read it as 0, so the page is widened
    (1.2e-38, 1e-6),
    (2e-6, 2e-6),
])
def test_tiny_width_passes(width, written):
    assert f32(width) > 0
    data = cc.Scene(width, 10.0).to_pdf()
    reader = pdf_tools.check(data)
    box = reader.pages[0].mediabox
    assert f32(float(box.width)) == f32(written)
    assert b"e-" not in data.split(b"/MediaBox", 1)[1][:80]  # no exponent notation


def test_empty_scene_is_an_empty_page_of_the_scene_size():
    data, reader = export(cc.Scene(123.5, 45.25))
    page = reader.pages[0]
    assert [float(v) for v in page.mediabox] == [0, 0, 123.5, 45.25]
    assert pdf_tools.content(reader) == "1 0 0 -1 0 45.25 cm\n"
    assert "/Font" not in pdf_tools.resources(reader)
    assert pdf_tools.text(data) == ""
    assert pdf_tools.render(data, 72).min() == 255  # nothing painted, not even a background


# ---- paths -------------------------------------------------------------------------

def test_path_operators_and_32_bit_numbers():
    scene = cc.Scene(10, 10)
    scene.add_path([(0.1, 1 / 3), (2.0, 1e-40), (4.0, 5.0)], fill_color=RED, close=True,
                   fill_rule="evenodd")
    _, reader = export(scene)
    ops = drawing_operators(pdf_tools.content(reader))
    # Shortest decimals of the 32-bit values, fixed notation.
    assert shortest32(1 / 3) == "0.33333334"
    expected_tiny = "0." + "0" * 39 + "1"
    assert f32(float(expected_tiny)) == f32(1e-40)
    assert ops == ("1 0 0 rg\n0.1 0.33333334 m\n2 " + expected_tiny + " l\n4 5 l\nh\nf*\n")


@pytest.mark.parametrize("points", [
    [(5.0, 5.0)],                         # one point: a lone move
    [(0.0, 0.0), (float("nan"), 1.0), (3.0, 3.0)],
    [(0.0, 0.0), (1e300, 1.0)],           # finite, but not as a 32-bit float
])
def test_degenerate_paths_draw_nothing(points):
    scene = cc.Scene(10, 10)
    scene.add_path(points, stroke_color=BLACK, fill_color=RED)
    data, reader = export(scene)
    assert drawing_operators(pdf_tools.content(reader)) == ""


@pytest.mark.parametrize("kwargs, expected", [
    (dict(dash=[3.0, 2.0, 1.0]), "[3 2 1] 0 d"),             # three entries stay three
    (dict(dash=[4.0, 0.5]), "[4 0.5] 0 d"),
    (dict(dash=[5.0]), None),                                 # one entry: solid
    (dict(dash=[2.0, -1.0]), None),                           # no reader can follow it: solid
    (dict(dash=[0.0, 0.0]), None),
    (dict(dash=[1e-30, 1e-30]), None),                        # finer than any device: solid
    (dict(dash=[0.004, 0.005]), None),                        # a period below 0.01 pt
    (dict(dash=[0.006, 0.005]), "[0.006 0.005] 0 d"),         # 0.011 pt stays
])
def test_dash_arrays(kwargs, expected):
    scene = cc.Scene(10, 10)
    scene.add_path([(0, 0), (10, 10)], stroke_color=BLACK, **kwargs)
    # A solid path after a dashed one sets the solid dash again.
    scene.add_path([(0, 0), (10, 10)], stroke_color=BLACK, dash=[1.0, 1.0])
    _, reader = export(scene)
    ops = drawing_operators(pdf_tools.content(reader))
    dashes = re.findall(r"\[[^\]]*\] 0 d", ops)
    # The page starts solid, so a solid stroke writes no dash operator.
    assert dashes == ([expected] if expected else []) + ["[1 1] 0 d"]


@pytest.mark.parametrize("scale, dash, dashed", [
    (1000.0, [1e-5, 1e-5], True),    # 0.02 pt on the page
    (1e-3, [4.0, 4.0], False),       # 0.008 pt on the page
    (1e-3, [6.0, 6.0], True),        # 0.012 pt
])
def test_dash_fineness_is_judged_on_the_page(scale, dash, dashed):
    scene = cc.Scene(10, 10)
    scene.begin_group(scale, 0, 0, scale, 0, 0)
    scene.add_path([(0, 0), (1, 1)], stroke_color=BLACK, dash=dash)
    scene.end_group()
    _, reader = export(scene)
    assert (" 0 d\n" in pdf_tools.content(reader)) == dashed


@pytest.mark.parametrize("cap, join, codes", [
    # The page's initial state is butt caps, miter joins, miter limit 10 and
    # solid lines: only what differs is written, and the miter limit always
    # differs (4, as the raster and SVG readers use).
    ("butt", "miter", ""), ("round", "round", "1 J\n1 j\n"),
    ("square", "bevel", "2 J\n2 j\n"), ("butt", "round", "1 j\n"),
])
def test_stroke_state(cap, join, codes):
    scene = cc.Scene(10, 10)
    scene.add_path([(0, 0), (10, 10)], stroke_color=(0, 0, 255, 255), stroke_width=2.5, cap=cap,
                   join=join)
    scene.add_path([(0, 0), (5, 10)], stroke_color=(0, 0, 255, 255), stroke_width=2.5, cap=cap,
                   join=join)
    _, reader = export(scene)
    ops = drawing_operators(pdf_tools.content(reader))
    # The second path sets nothing: the state is unchanged.
    assert ops == f"0 0 1 RG\n2.5 w\n{codes}4 M\n0 0 m\n10 10 l\nS\n0 0 m\n5 10 l\nS\n"


def test_sharp_miter_corners_are_bevelled_as_in_the_png():
    # A 20-degree corner's miter is 1 / sin(10 deg) = 5.8 half widths long:
    # beyond the limit of 4, so bevelled; the tip region past the bevel
    # stays white in poppler, MuPDF and our own PNG alike.
    scene = cc.Scene(120, 60)
    tip = (100.0, 30.0)
    spread = math.tan(math.radians(10)) * 80
    scene.add_path([(20, 30 - spread), tip, (20, 30 + spread)], stroke_color=BLACK,
                   stroke_width=6.0, join="miter")
    data, _ = export(scene)
    # The miter would reach 5.8 * 3 = 17 pt past the tip; the bevel ends
    # about 0.5 pt past it. Pixel column 110 (at 72 dpi) lies between.
    for px in [pdf_tools.render(data, 72), pdf_tools.render_mupdf(data, 72), png_pixels(scene, 72)]:
        assert (px[28:33, 108:113] > 200).all()
        assert (px[29:32, 92:97] < 60).all()  # the corner itself is drawn


@pytest.mark.parametrize("width", [0.0, -1.0, math.nan])
def test_strokes_without_width_draw_nothing(width):
    # Readers draw width 0 as a one-pixel hairline; the PNG and SVG draw
    # nothing, and so does the PDF.
    scene = cc.Scene(20, 20)
    scene.add_path([(0, 10), (20, 10)], stroke_color=BLACK, stroke_width=width)
    data, reader = export(scene)
    assert drawing_operators(pdf_tools.content(reader)) == ""
    assert (pdf_tools.render(data, 72) == 255).all()


@pytest.mark.parametrize("points, close", [
    ([(2, 2), (18, 18)], False),                   # a lone segment
    ([(2, 10), (18, 10), (10, 10)], True),         # doubling back on itself
    ([(5, 5), (5, 5), (5, 5)], True),              # one point thrice
])
def test_fills_that_enclose_no_area_are_not_written(points, close):
    # poppler and Ghostscript paint such fills as hairlines; the PNG and SVG
    # readers paint nothing.
    scene = cc.Scene(20, 20)
    scene.add_path(points, fill_color=BLACK, close=close)
    scene.add_path(points, fill_color=BLACK, stroke_color=RED, close=close)
    data, reader = export(scene)
    ops = drawing_operators(pdf_tools.content(reader))
    assert "rg" not in ops and re.search(r"^(f|f\*|B|B\*)$", ops, re.M) is None
    assert ops.count("\nS\n") == 1


def test_a_thin_triangle_is_still_filled():
    scene = cc.Scene(20, 20)
    scene.add_path([(2, 10), (18, 10), (10, 10.01)], fill_color=BLACK, close=True)
    _, reader = export(scene)
    assert re.search(r"^f$", drawing_operators(pdf_tools.content(reader)), re.M)


@pytest.mark.parametrize("marker", ["+", "x"])
def test_coloured_open_markers_are_stroked_not_filled(marker):
    scene = cc.Scene(60, 20)
    colors = [(255, 0, 0, 255), (0, 0, 255, 255)]
    scene.add_markers_xform_colored([15.0, 45.0], [10.0, 10.0], 1, 0, 1, 0, marker, 12.0,
                                    colors, edge_width=3.0)
    data, reader = export(scene)
    ops = drawing_operators(pdf_tools.content(reader))
    assert re.findall(r"(\S+ \S+ \S+) RG\n", ops) == ["1 0 0", "0 0 1"]
    assert "rg" not in ops and re.search(r"^(f|f\*|B|B\*)$", ops, re.M) is None
    assert ops.count("\nS\n") == 2 and "1 J\n1 j\n" in ops and "3 w\n" in ops
    for px in [pdf_tools.render(data, 72), pdf_tools.render_mupdf(data, 72)]:
        assert tuple(px[10, 15]) == (255, 0, 0) and tuple(px[10, 45]) == (0, 0, 255)


def test_one_graphics_state_per_alpha_pair_reused():
    half, quarter = float(f32(128 / 255)), float(f32(64 / 255))
    scene = cc.Scene(10, 10)
    for k in range(3):
        scene.add_path([(0, k), (5, k), (5, k + 1)], fill_color=(255, 0, 0, 128),
                       stroke_color=(0, 0, 0, 64))
    scene.add_path([(0, 0), (5, 5), (0, 5)], fill_color=(0, 255, 0, 128))  # stroke alpha kept
    scene.add_path([(0, 0), (5, 5), (0, 5)], fill_color=RED)
    scene.add_path([(0, 0), (5, 5), (0, 5)], fill_color=(0, 0, 255, 128),
                   stroke_color=(0, 0, 0, 64))
    _, reader = export(scene)
    states = {name: (float(f32(s["/ca"])), float(f32(s["/CA"])))
              for name, s in pdf_tools.resources(reader)["/ExtGState"].items()}
    assert sorted(states.values()) == sorted([(half, quarter), (1.0, quarter)])
    used = re.findall(r"(/G\d+) gs\n", drawing_operators(pdf_tools.content(reader)))
    assert [states[name] for name in used] == [(half, quarter), (1.0, quarter), (half, quarter)]


# ---- text --------------------------------------------------------------------------

def every_extractor(text):
    return {"pdftotext": text, "mutool": text, "pypdf": text}


@pytest.mark.parametrize("label", [
    "Hello, world",
    "Grüße – naïve café, 3 ≤ x",
    "Ωμέγα: 10⁻³ µs ± 2",
    "x ↗ y ∈ ℝ",  # the arrow and the R come from fallback faces
    "ﬁnal oﬃce",  # ligature glyphs, each its own character
    "中文字",  # no face has these: three uses of .notdef
    "a中b文c",
    "x e\u0301\u0302",  # a base with two marks: a precomposed glyph and a mark
])
def test_labels_extract_exactly(label):
    scene = cc.Scene(3000, 40)
    scene.add_text(10, 25, label, 12)
    data, _ = export(scene)
    assert pdf_tools.all_texts(data) == every_extractor(label)


def without_bidi_controls(text):
    """poppler marks right-to-left stretches with embedding controls."""
    return re.sub("[\u202a-\u202e]", "", text)


# Glyphs of a right-to-left run stand in visual order, each extracting as
# its own letter. pdftotext reorders them to logical order (moving a space
# where the direction changes to the line's start); MuPDF keeps the visual order; pypdf
# reverses each stretch of right-to-left letters and the spaces between
# them, which leaves a Latin letter where it stands.
@pytest.mark.parametrize("lines, poppler, mupdf, pypdf", [
    (["שלום עולם"], "שלום עולם", "םלוע םולש", "שלום עולם"),
    (["שלום " * 60], "שלום " * 60, "םולש " * 60, "שלום " * 60),
    (["שלום עולם", "ש x"], "שלום עולם\n שx", "םלוע םולש\nx ש", "שלום עולם\nx ש"),
])
def test_right_to_left_runs_extract_letter_by_letter(lines, poppler, mupdf, pypdf):
    scene = cc.Scene(2400, 40 * len(lines))
    for row, line in enumerate(lines):
        scene.add_text(5, 30 + 40 * row, line, 12)
    data, _ = export(scene)
    assert without_bidi_controls(pdf_tools.text(data)).strip() == poppler.strip()
    assert pdf_tools.mutool_text(data).strip() == mupdf.strip()
    assert pdf_tools.pypdf_text(data).strip() == pypdf.strip()


def test_math_label_of_a_thousand_combining_marks_extracts_exactly():
    scene = cc.Scene(300, 100)
    scene.add_math(20, 60, "\u0301" * 1000, 12)
    data, _ = export(scene)
    # The marks stand on one another: MuPDF drops a glyph drawn again in
    # place (it takes it for faked bold) and ignores replacement text.
    assert pdf_tools.all_texts(data) == {**every_extractor("\u0301" * 1000), "mutool": "\u0301"}


def test_a_long_single_run_label_is_split_into_short_text_arrays():
    label = ("The quick brown fox jumps over the lazy dog. " * 2300)[:100_000]
    scene = cc.Scene(60000, 40)
    scene.add_text(0, 25, label, 1)
    data, reader = export(scene)
    arrays = re.findall(r"\[(.*?)\] TJ", pdf_tools.content(reader), re.S)
    assert len(arrays) >= 100
    for array in arrays:
        glyphs = sum(len(hexes) // 4 for hexes in re.findall(r"<([0-9A-F]*)>", array))
        assert glyphs <= 1000
    assert pdf_tools.text(data) == label[:50_000]  # poppler's most characters per page
    assert pdf_tools.pypdf_text(data) == label
    # MuPDF adds up text positions in 32-bit floats: over a line 50,000 pt
    # long the error opens gaps that it reads as extra spaces.
    assert "".join(pdf_tools.mutool_text(data).split()) == "".join(label.split())


def test_fallback_glyph_embeds_a_second_font():
    scene = cc.Scene(100, 40)
    assert ord("↗") not in TTFont(LIBERATION).getBestCmap()
    assert scene.missing_glyphs("↗") == []
    scene.add_text(10, 25, "x ↗ y", 12)
    data, reader = export(scene)
    names = [str(t0["/BaseFont"]).split("+")[1] for t0, *_ in pdf_tools.fonts(reader)]
    assert len(names) == 2 and names[0] == "LiberationSans" and names[1] != names[0]
    assert pdf_tools.text(data) == "x ↗ y"


def cid_to_glyph(cid_font):
    """The CIDToGIDMap as {code: glyph id}, or None for /Identity."""
    mapping = cid_font["/CIDToGIDMap"]
    if mapping == "/Identity":
        return None
    data = mapping.get_object().get_data()
    return {code: int.from_bytes(data[2 * code:2 * code + 2], "big")
            for code in range(len(data) // 2)}


@pytest.mark.parametrize("first, second", [
    ("cafe\u0301", "caf\u00e9"),  # one precomposed glyph for two spellings
    ("中", "文"),                   # .notdef for two characters no face has
])
def test_one_glyph_for_different_text_gets_a_code_for_each(first, second):
    scene = cc.Scene(200, 60)
    scene.add_text(10, 20, first, 12)
    scene.add_text(10, 45, second, 12)
    data, reader = export(scene)
    assert pdf_tools.all_texts(data) == every_extractor(first + "\n" + second)
    ops = pdf_tools.content(reader)
    codes = [re.findall("[0-9A-F]{4}", run) for run in re.findall(r"\[<([0-9A-F]+)>\] TJ", ops)]
    assert len(codes) == 2 and codes[0][-1] != codes[1][-1]
    # Both codes show the same glyph, which the CID-to-glyph map gives.
    (font,) = pdf_tools.fonts(reader)
    to_glyph = cid_to_glyph(font[1])
    assert to_glyph[int(codes[0][-1], 16)] == to_glyph[int(codes[1][-1], 16)]
    assert to_glyph[int(codes[0][0], 16)] == int(codes[0][0], 16)  # other codes are glyph ids


def embedded_font(font_file):
    return TTFont(io.BytesIO(font_file.get_data()))


def drawn_glyphs(font):
    """Ids of the glyphs with an outline."""
    glyphs = font.getGlyphSet()
    drawn = set()
    for gid, name in enumerate(font.getGlyphOrder()):
        pen = BoundsPen(glyphs)
        glyphs[name].draw(pen)
        if pen.bounds is not None:
            drawn.add(gid)
    return drawn


def test_a_font_buffer_used_twice_is_embedded_once_with_only_its_glyphs():
    scene = cc.Scene(200, 60)
    scene.add_text(10, 20, "Hello", 12)
    scene.add_text(10, 45, "hole", 9)
    data, reader = export(scene)
    (font,) = pdf_tools.fonts(reader)
    type0, cid, descriptor, font_file = font
    assert type0["/Encoding"] == "/Identity-H" and cid["/Subtype"] == "/CIDFontType2"
    assert cid["/CIDToGIDMap"] == "/Identity"
    original = TTFont(LIBERATION)
    cmap = original.getBestCmap()
    used = {original.getGlyphID(cmap[ord(c)]) for c in "Helloh"}
    subset = embedded_font(font_file)
    assert drawn_glyphs(subset) == used | {0}  # .notdef and the glyphs drawn
    # Glyph ids are kept, and the widths are the font's advances.
    assert subset.getGlyphOrder()[original.getGlyphID("H")] == "H" or \
        subset["hmtx"][subset.getGlyphOrder()[original.getGlyphID("H")]] == original["hmtx"]["H"]
    upem = original["head"].unitsPerEm
    w = pdf_tools.widths(cid)
    assert set(w) == used
    for gid in used:
        advance = original["hmtx"][original.getGlyphOrder()[gid]][0]
        assert w[gid] == pytest.approx(advance * 1000 / upem, abs=1e-3)
    assert pdf_tools.text(data) == "Hello\nhole"


def test_cff_math_font_is_embedded_as_opentype():
    scene = cc.Scene(200, 40)
    scene.add_text(10, 25, "x+y=∑∫", 14, font="math")
    data, reader = export(scene)
    (font,) = pdf_tools.fonts(reader)
    type0, cid, descriptor, font_file = font
    assert cid["/Subtype"] == "/CIDFontType0"
    assert "/FontFile3" in descriptor and font_file["/Subtype"] == "/OpenType"
    original = TTFont(FONTS / "FiraMath-Regular.otf")
    subset = embedded_font(font_file)
    assert "CFF " in subset
    cmap = original.getBestCmap()
    used = {original.getGlyphID(cmap[ord(c)]) for c in "x+y=∑∫"}
    assert drawn_glyphs(subset) == used | {0}
    assert pdf_tools.text(data) == "x+y=∑∫"
    assert reader.pages[0].extract_text() == "x+y=∑∫"


def test_text_position_size_and_colour():
    scene = cc.Scene(100, 40)
    scene.add_text(12.5, 30, "AV", 20, (0, 128, 255, 128))
    _, reader = export(scene)
    ops = drawing_operators(pdf_tools.content(reader))
    assert "/F0 20 Tf\n1 0 0 -1 12.5 30 Tm\n" in ops
    assert "0 " + shortest32(128 / 255) + " 1 rg\n" in ops
    (state,) = pdf_tools.resources(reader)["/ExtGState"].values()
    assert f32(float(state["/ca"])) == f32(128 / 255)


# ---- images ------------------------------------------------------------------------

def image_size(reader):
    (_, image), = pdf_tools.xobjects(reader, "/Image") if "/SMask" not in \
        pdf_tools.xobjects(reader, "/Image")[0][1] else [
            x for x in pdf_tools.xobjects(reader, "/Image") if "/SMask" in x[1]]
    return int(image["/Width"]), int(image["/Height"])


@pytest.mark.parametrize("source, rect, transform, dpi, expected", [
    ((100, 100), (300, 300), None, 200.0, (833, 833)),
    ((100, 100), (20, 20), None, 200.0, (56, 56)),
    ((100, 100), (50, 50), None, 200.0, (100, 100)),
    ((100, 100), (100, 100), None, 200.0, (100, 100)),
    ((100, 100), (50, 50), (3, 0, 0, 3, 0, 0), 200.0, (417, 417)),  # sized on the page
    ((100, 100), (300, 300), None, float("nan"), (833, 833)),          # 200 when not usable
    ((1, 50), (500, 10), None, 200.0, (1, 28)),                       # 1 px wide: kept along x
    ((2, 2), (4000, 4000), None, 200.0, (4000, 4000)),                # the 16,000,000 px cap
])
def test_image_resampling_rule(source, rect, transform, dpi, expected):
    sw, sh = source
    scene = cc.Scene(100, 100)
    if transform:
        scene.begin_group(*transform)
    scene.add_image(bytes([10, 20, 30, 255]) * (sw * sh), sw, sh, 0, 0, *rect)
    if transform:
        scene.end_group()
    data = scene.to_pdf(dpi=dpi)
    reader = pdf_tools.check(data)
    ((_, image),) = pdf_tools.xobjects(reader, "/Image")  # opaque: no soft mask
    assert (int(image["/Width"]), int(image["/Height"])) == expected
    # The rule, recomputed: target = dpi/72 px per point unless kept.
    w = (int(image["/Width"]), int(image["/Height"]))
    if expected == (4000, 4000):
        t = round(4000 * 200 / 72)
        assert t * t > 16_000_000 and round(t * math.sqrt(16_000_000 / (t * t))) == w[0]


def test_image_pixels_and_soft_mask_are_exact():
    rgba = bytes([255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0,
                  10, 20, 30, 40, 50, 60, 70, 255, 80, 90, 100, 1])
    scene = cc.Scene(10, 10)
    scene.add_image(rgba, 3, 2, 1, 2, 3, 2)
    data = scene.to_pdf(dpi=72.0)
    reader = pdf_tools.check(data, dpi=72)
    images = dict(pdf_tools.xobjects(reader, "/Image"))
    (colour,) = [im for im in images.values() if "/SMask" in im]
    mask = colour["/SMask"].get_object()
    assert colour["/ColorSpace"] == "/DeviceRGB" and mask["/ColorSpace"] == "/DeviceGray"
    assert colour["/Filter"] == "/FlateDecode" and mask["/Filter"] == "/FlateDecode"
    assert colour.get_data() == bytes(v for i, v in enumerate(rgba) if i % 4 != 3)
    assert mask.get_data() == bytes(rgba[3::4])
    ops = drawing_operators(pdf_tools.content(reader))
    assert "q\n1 0 0 1 1 2 cm\nq\n3 0 0 -2 0 2 cm\n/I0 Do\nQ\nQ\n" in ops


@pytest.mark.parametrize("rect", [(0, 0, 0, 5), (0, 0, 5, float("nan")), (0, 0, 1e300, 5)])
def test_images_without_a_usable_size_draw_nothing(rect):
    scene = cc.Scene(10, 10)
    scene.add_image(bytes(16), 2, 2, *rect)
    _, reader = export(scene)
    assert drawing_operators(pdf_tools.content(reader)) == ""
    assert pdf_tools.xobjects(reader, "/Image") == []


def test_opaque_image_renders_in_place():
    scene = cc.Scene(20, 20)
    scene.add_image(bytes([0, 0, 255, 255]) * 4, 2, 2, 5, 5, 10, 10)
    data = scene.to_pdf()
    pdf_tools.check(data)
    px = pdf_tools.render(data, 72)
    assert np.abs(px[7:13, 7:13] - [0, 0, 255]).max() <= 2
    assert (px[1:4, :] == 255).all() and (px[16:, :] == 255).all()


# ---- markers -----------------------------------------------------------------------

def test_markers_without_colours_are_one_form_placed_per_point():
    xs = [0.1, 0.3, 0.5, 0.7, 0.9]
    scene = cc.Scene(100, 100)
    scene.add_markers_xform(xs, xs, 100, 0, 100, 0, "o", 10.0, (0, 128, 0, 200), BLACK, 1.0)
    data, reader = export(scene)
    forms = pdf_tools.xobjects(reader, "/Form")
    assert len(forms) == 1
    (name, form), = forms
    bbox = [float(v) for v in form["/BBox"]]
    assert bbox[0] <= -5.5 and bbox[2] >= 5.5  # the shape and half its stroke
    ops = drawing_operators(pdf_tools.content(reader))
    placed = re.findall(r"q\n1 0 0 1 (\S+) (\S+) cm\n" + re.escape(name) + r" Do\nQ\n", ops)
    assert [(float(x), float(y)) for x, y in placed] == \
        [(float(f32(100 * v)), float(f32(100 * v))) for v in xs]
    form_ops = form.get_data().decode()
    assert " c\n" in form_ops and form_ops.rstrip().endswith("B")
    px = pdf_tools.render(data, 72)
    assert px[50, 50, 1] > px[50, 50, 0] + 50  # a green marker at the centre point


def test_many_markers_cost_one_placement_each():
    n = 100_000
    xs = np.linspace(0, 1, n)
    scene = cc.Scene(200, 200)
    scene.add_markers_xform(xs, xs, 200, 0, 200, 0, "s", 2.0, RED)
    data, reader = export(scene)
    ops = drawing_operators(pdf_tools.content(reader))
    assert ops.count(" Do\n") == n
    assert " m\n" not in ops  # no copy of the shape on the page
    assert len(ops) < 50 * n


def test_coloured_markers_draw_as_many_as_there_are_colours():
    scene = cc.Scene(100, 20)
    colors = [(255, 0, 0, 255), (0, 255, 0, 128), (0, 0, 255, 255)]
    scene.add_markers_xform_colored([0.1, 0.3, 0.5, 0.7, 0.9], [0.5] * 5, 100, 0, 20, 0, "s",
                                    8.0, colors)
    data, reader = export(scene)
    ops = drawing_operators(pdf_tools.content(reader))
    assert re.findall(r"(\S+ \S+ \S+) rg\n", ops) == ["1 0 0", "0 1 0", "0 0 1"]
    assert ops.count("\nf\n") == 3 and pdf_tools.xobjects(reader, "/Form") == []
    px = pdf_tools.render(data, 72)
    assert tuple(px[10, 10]) == (255, 0, 0) and tuple(px[10, 50]) == (0, 0, 255)
    assert (px[10, 70] == 255).all() and (px[10, 90] == 255).all()


# ---- groups ------------------------------------------------------------------------

@pytest.mark.parametrize("opacity, pixel, group_alpha", [
    (-0.5, (255, 255, 255), "hidden"),  # negative hides the group, as in the PNG and the SVG
    (0.0, (255, 255, 255), 0.0),  # kept: an invisible group
    (0.5, (255, 128, 128), 0.5),
    (1.0, (255, 0, 0), None),    # nothing pushed
])
def test_group_opacity(opacity, pixel, group_alpha):
    scene = cc.Scene(20, 20)
    scene.begin_group(1, 0, 0, 1, 0, 0, opacity=opacity)
    scene.add_path([(0, 0), (20, 0), (20, 20), (0, 20)], fill_color=RED, close=True)
    scene.end_group()
    data, reader = export(scene)
    forms = pdf_tools.xobjects(reader, "/Form")
    if group_alpha == "hidden":
        assert forms == [] and drawing_operators(pdf_tools.content(reader)) == ""
    elif group_alpha is None:
        assert forms == []
    else:
        ((name, form),) = forms
        assert form["/Group"]["/S"] == "/Transparency"
        ops = drawing_operators(pdf_tools.content(reader))
        gs = re.fullmatch(r"q\n(?:/(G\d+) gs\n)?" + re.escape(name) + r" Do\nQ\n", ops).group(1)
        if gs is None:  # the page's alpha is already the group's
            assert group_alpha == 1.0
        else:
            state = pdf_tools.resources(reader)["/ExtGState"]["/" + gs]
            assert float(state["/ca"]) == float(state["/CA"]) == group_alpha
    px = pdf_tools.render(data, 72)
    assert np.abs(px[10, 10] - pixel).max() <= 1


def test_group_transform_clip_and_fill_rule():
    scene = cc.Scene(40, 40)
    scene.begin_group(2, 0, 0, 2, 4, 4, clip=(0, 0, 5, 5))
    scene.add_path([(0, 0), (15, 0), (15, 15), (0, 15)], fill_color=RED, close=True)
    scene.end_group()
    data, reader = export(scene)
    ops = drawing_operators(pdf_tools.content(reader))
    assert ops.startswith("q\n2 0 0 2 4 4 cm\nq\n0 0 m\n5 0 l\n5 5 l\n0 5 l\nh\nW n\n")
    assert ops.endswith("Q\nQ\n")
    px = pdf_tools.render(data, 72)
    assert tuple(px[8, 8]) == (255, 0, 0) and tuple(px[20, 20]) == (255, 255, 255)


def test_unusable_group_transform_draws_nothing_and_unclosed_groups_are_skipped():
    scene = cc.Scene(10, 10)
    scene.begin_group(0, 0, 0, 0, 1, 1)
    scene.add_path([(0, 0), (5, 5)], stroke_color=BLACK)
    scene.end_group()
    scene.begin_group(1e300, 0, 0, 1, 0, 0)
    scene.add_path([(0, 0), (5, 5)], stroke_color=BLACK)
    scene.end_group()
    scene.begin_group(1, 0, 0, 1, 0, 0)
    scene.add_path([(0, 0), (5, 5)], stroke_color=BLACK)  # still open at export
    _, reader = export(scene)
    assert drawing_operators(pdf_tools.content(reader)) == ""


def test_deeply_nested_groups():
    scene = cc.Scene(10, 10)
    for _ in range(5000):
        scene.begin_group(1, 0, 0, 1, 0.001, 0)
    scene.add_path([(0, 0), (5, 5)], stroke_color=BLACK)
    for _ in range(5000):
        scene.end_group()
    data, reader = export(scene)
    ops = drawing_operators(pdf_tools.content(reader))
    assert ops.count("q\n") == ops.count("Q\n") == 5000


# ---- tagging and metadata ------------------------------------------------------------

@pytest.mark.parametrize("kwargs, alt, title", [
    (dict(tagged=True), "figure", None),
    (dict(tagged=True, alt=""), "", None),
    (dict(tagged=True, alt="Sine wave, ±1", title="Résumé (draft)"), "Sine wave, ±1",
     "Résumé (draft)"),
])
def test_tagged_document(kwargs, alt, title):
    scene = cc.Scene(50, 20)
    scene.add_text(5, 15, "Hi", 10)
    data, reader = export(scene, **kwargs)
    root = reader.trailer["/Root"]
    assert root["/MarkInfo"]["/Marked"] is True or root["/MarkInfo"]["/Marked"] == True  # noqa: E712
    assert root["/Lang"] == "en"
    tree = root["/StructTreeRoot"]
    # A grouping element at the root (readers warn about a Figure there),
    # holding the one Figure.
    (document,) = [k.get_object() for k in tree["/K"]]
    assert document["/S"] == "/Document" and document["/P"].get_object() == tree
    (figure,) = [k.get_object() for k in document["/K"]]
    assert figure["/P"].get_object() == document
    assert figure["/S"] == "/Figure" and figure["/Alt"] == alt and figure["/K"] == 0
    (parents,) = [tree["/ParentTree"]["/Nums"][1]]
    assert [p.get_object() for p in parents] == [figure]
    report = pdf_tools.structure_report(data)
    assert "Warning" not in report and "wrong type" not in report, report
    assert re.search(r"Document\s+Figure", report), report
    assert figure["/Pg"].get_object() == reader.pages[0].get_object()
    assert reader.pages[0]["/StructParents"] == 0
    assert reader.metadata.producer == "corvanth"
    assert reader.metadata.title == title
    ops = pdf_tools.content(reader)
    body = drawing_operators(ops)
    assert body.startswith("/Figure <</MCID 0>> BDC\n") and body.endswith("EMC\n")
    assert ops.count("BDC") == 1
    assert pdf_tools.text(data) == "Hi"


@pytest.mark.parametrize("kwargs", [dict(), dict(title="T", alt="A"), dict(tagged=False,
                                                                             title="T")])
def test_untagged_document_has_no_metadata_or_structure(kwargs):
    scene = cc.Scene(50, 20)
    scene.add_text(5, 15, "Hi", 10)
    data, reader = export(scene, **kwargs)
    root = reader.trailer["/Root"]
    for key in ("/StructTreeRoot", "/MarkInfo", "/Lang"):
        assert key not in root
    assert "/Info" not in reader.trailer
    assert "BDC" not in pdf_tools.content(reader)
    assert b"/Title" not in data


# ---- arguments and concurrency ---------------------------------------------------------

def test_signature():
    assert cc.Scene.to_pdf.__text_signature__ == \
        "($self, tagged=False, title=None, alt=None, dpi=200.0)"


@pytest.mark.parametrize("kwargs, name", [
    (dict(tagged=1), "tagged"), (dict(title=b"T"), "title"), (dict(alt=3), "alt"),
    (dict(dpi="72"), "dpi"),
])
def test_arguments_that_do_not_convert(kwargs, name):
    with pytest.raises(TypeError, match=f"^argument '{name}': "):
        cc.Scene(10, 10).to_pdf(**kwargs)


def test_two_exports_of_one_scene_run_at_once_and_agree():
    scene = cc.Scene(200, 200)
    xs = np.linspace(0, 1, 200_000)
    scene.add_line_xform(xs, np.sin(xs * 40), 200, 0, -50, 100, BLACK, 1.0)
    scene.add_text(10, 20, "shared", 12)
    results = [None, None]

    def run(i):
        results[i] = scene.to_pdf(tagged=True)

    threads = [threading.Thread(target=run, args=(i,)) for i in range(2)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert results[0] == results[1] == scene.to_pdf(tagged=True)
    pdf_tools.check(results[0])


def test_export_releases_the_interpreter_and_holds_shared_access():
    xs = np.linspace(0, 1, 400_000)
    results = []

    def make_scene():
        results.clear()
        scene = cc.Scene(100, 100)
        scene.add_markers_xform(xs, xs, 100, 0, 100, 0, "o", 2, BLACK)
        return scene

    errors = refusals_during_export(make_scene, lambda s: results.append(s.to_pdf()),
                                    lambda s: s.add_path([(0, 0), (1, 1)], stroke_color=BLACK))
    assert errors == ["Already borrowed"]
    (data,) = results
    assert pdf_tools.content(pdf_tools.check(data)).count(" Do\n") == xs.size


# ---- a whole figure seen by poppler ------------------------------------------------------

KINDS = ["paths", "text", "images", "markers", "groups"]


def demo_scene(drop=None):
    scene = cc.Scene(320.0, 200.0)
    if drop != "paths":
        scene.add_path([(40, 20), (300, 20), (300, 170), (40, 170)], stroke_color=BLACK,
                       close=True, join="miter", stroke_width=2.0)
    if drop != "groups":
        scene.begin_group(1, 0, 0, 1, 40, 20, clip=(0.0, 0.0, 260.0, 150.0))
    xs = [i * 260.0 / 199 for i in range(200)]
    curve = [(x, 75 - 60 * math.sin(x / 30.0)) for x in xs]
    if drop != "paths":
        band = curve + [(x, y + 25) for x, y in reversed(curve)]
        scene.add_path(band, fill_color=(31, 119, 180, 60), close=True)
        scene.add_path(curve, stroke_color=(31, 119, 180, 255), stroke_width=3.0)
        scene.add_path([(0, 140), (260, 140)], stroke_color=(200, 50, 50, 255), dash=[6.0, 3.0],
                       stroke_width=2.0)
    if drop != "markers":
        mx = np.linspace(0, 1, 40)
        my = 0.5 + 0.3 * np.cos(mx * 7)
        scene.add_markers_xform(mx, my, 260, 0, -150, 150, "o", 8.0, (44, 160, 44, 200),
                                BLACK, 0.5)
        scene.add_markers_xform_colored(mx, my * 0.5, 260, 0, -150, 150, "s", 7.0,
                                        [(int(255 * t), 0, int(255 * (1 - t)), 255) for t in mx])
    if drop != "images":
        pixels = bytes(v for y in range(16) for x in range(16) for v in (x * 16, y * 16, 128, 255))
        scene.add_image(pixels, 16, 16, 200.0, 10.0, 50.0, 50.0)
    if drop != "groups":
        scene.end_group()
        scene.begin_group(0.5, 0, 0, 0.5, 200, 120, opacity=0.5)
        scene.add_path([(0, 0), (60, 0), (60, 60), (0, 60)], fill_color=(255, 127, 14, 255),
                       close=True)
        scene.add_path([(30, 30), (90, 30), (90, 90), (30, 90)], fill_color=(148, 103, 189, 255),
                       close=True)
        scene.end_group()
    if drop != "text":
        scene.add_text(40, 192, "time (s) — Größe", 14)
        scene.add_text(40, 14, "A demo figure", 13)
    return scene


def worst_block_difference(a, b, block=16):
    """The largest mean colour difference over block x block squares."""
    h, w = min(a.shape[0], b.shape[0]), min(a.shape[1], b.shape[1])
    assert abs(a.shape[0] - b.shape[0]) <= 1 and abs(a.shape[1] - b.shape[1]) <= 1
    d = np.abs(a[:h, :w] - b[:h, :w]).mean(axis=2)
    h, w = h // block * block, w // block * block
    return d[:h, :w].reshape(h // block, block, w // block, block).mean(axis=(1, 3)).max()


def png_pixels(scene, dpi):
    from PIL import Image
    return np.asarray(Image.open(io.BytesIO(scene.to_png(dpi))).convert("RGB")).astype(float)


@pytest.mark.parametrize("reader", sorted(pdf_tools.READERS))
def test_reader_rendering_matches_the_png_export(reader):
    scene = demo_scene()
    ours = png_pixels(scene, 100)
    data, _ = export(scene)
    theirs = pdf_tools.READERS[reader](data, 100)
    h, w = min(ours.shape[0], theirs.shape[0]), min(ours.shape[1], theirs.shape[1])
    # What remains is anti-aliasing and poppler's glyph hinting (measured:
    # a mean of 3.5 levels, text blocks up to 30).
    assert np.abs(ours[:h, :w] - theirs[:h, :w]).mean() < 4.0
    assert worst_block_difference(ours, theirs) < 40


@pytest.mark.parametrize("reader", sorted(pdf_tools.READERS))
@pytest.mark.parametrize("kind", KINDS)
def test_the_comparison_sees_a_dropped_node_kind(kind, reader):
    ours = png_pixels(demo_scene(), 100)
    data, _ = export(demo_scene(drop=kind))
    # Measured: 61 without the text, 77 to 187 without the other kinds.
    assert worst_block_difference(ours, pdf_tools.READERS[reader](data, 100)) > 50
