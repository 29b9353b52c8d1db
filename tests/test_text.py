"""Text on the scene: add_text, measure_text and missing_glyphs.

The run structure (stretches, pen, clusters) is checked by the C++ tests of
the shaping functions; here the Python surface is checked against the fonts'
own tables read with fontTools. In this process the body face is the built-in
Liberation Sans and the fallback list is the math face alone (conftest.py)."""

import io
import math
import random

import pytest
from fontTools.pens.boundsPen import BoundsPen
from fontTools.ttLib import TTFont

import _corvanth_core as cc
from font_fixtures import FIRA_MATH, LIBERATION, run_with_fonts

REGULAR = TTFont(LIBERATION["regular"])
UNITS = REGULAR["head"].unitsPerEm


def hmtx_width(text, size, font=REGULAR):
    """Sum of the nominal advances: what shaping gives when nothing kerns."""
    cmap = font.getBestCmap()
    units = sum(font["hmtx"].metrics[cmap.get(ord(c), ".notdef")][0] for c in text)
    return units * size / font["head"].unitsPerEm


def test_measure_empty_text_is_negative_zero(scene):
    width = scene.measure_text("", 12)
    assert width == 0 and math.copysign(1, width) == -1


@pytest.mark.parametrize("text", ["0123456789", "Hello", "\u05e9\u05dc\u05d5\u05dd", "a b\tc"])
def test_measure_matches_the_fonts_advances(scene, text):
    assert scene.measure_text(text, 10) == pytest.approx(hmtx_width(text, 10), rel=1e-6)


def test_measure_is_exact_at_the_units_per_em_size(scene):
    # At 2048 points one font unit is one point: every value is an integer.
    assert scene.measure_text("0123456789", 2048.0) == 10 * 1139


def test_measure_applies_kerning(scene):
    assert scene.measure_text("AV", 10) < hmtx_width("AV", 10) - 0.1


def test_measure_scales_linearly(scene):
    assert scene.measure_text("Sphinx", 24) == pytest.approx(2 * scene.measure_text("Sphinx", 12))


def test_measure_ignores_the_fallback_chain(scene):
    # U+2312 is in no face of this process but STIX; measure_text uses the
    # body face alone, whose .notdef glyph stands for it.
    assert scene.measure_text("a\u2312b", 10) == pytest.approx(hmtx_width("a\u2312b", 10), rel=1e-6)


def test_measure_by_keyword_and_shared_access(scene):
    assert scene.measure_text(text="ab", size=10.0, font="body") == scene.measure_text("ab", 10)
    assert cc.Scene.measure_text.__text_signature__ == '($self, text, size, font="body")'


@pytest.mark.parametrize("size", [0.0, -12.0, float("nan"), float("inf"), 1e30])
def test_measure_odd_sizes_do_not_fail(scene, size):
    width = scene.measure_text("ab", size)
    assert isinstance(width, float)


def test_missing_glyphs_skips_whitespace_controls_and_duplicates(scene):
    text = "\u4e00a \t\u4e00\x00\x7f\x85\u00a0\u3000\u2028\u4e01\U0010ffff\u4e00"
    assert scene.missing_glyphs(text) == ["\u4e00", "\u4e01", "\U0010ffff"]
    assert scene.missing_glyphs("") == []
    assert scene.missing_glyphs(text="ab", font="math") == []


def test_missing_glyphs_matches_a_reference_over_random_characters(tmp_path):
    # In a fresh process the chain is Liberation Sans, then Fira Math.
    rng = random.Random(4)
    chars = [chr(rng.randrange(0x20, 0x3000)) for _ in range(3000)]
    chars += [chr(c) for c in (0x1D400, 0x1D7D8, 0x1F600, 0xE000, 0x0378)]
    chars = [c for c in chars if not 0xD800 <= ord(c) <= 0xDFFF]
    text = "".join(chars)
    whitespace = set(range(0x09, 0x0E)) | {0x20, 0x85, 0xA0, 0x1680, 0x2028, 0x2029, 0x202F,
                                             0x205F, 0x3000} | set(range(0x2000, 0x200B))
    controls = set(range(0x00, 0x20)) | set(range(0x7F, 0xA0))
    # The direction controls and marks steer the layout and draw nothing.
    controls |= {0x061C, 0x200E, 0x200F} | set(range(0x202A, 0x202F)) | set(range(0x2066, 0x206A))
    covered = set(REGULAR.getBestCmap()) | set(TTFont(FIRA_MATH).getBestCmap())
    expected = []
    for c in text:
        cp = ord(c)
        if cp not in whitespace | controls and cp not in covered and c not in expected:
            expected.append(c)
    config = tmp_path / "fonts.conf"
    config.write_text(f"<fontconfig><dir>{tmp_path}/none</dir></fontconfig>")
    out, _ = run_with_fonts(f"emit(cc.Scene(1, 1).missing_glyphs({text!r}))", config)
    assert out == expected
    assert len(expected) > 100


@pytest.mark.parametrize("text", [
    "",
    "plain",
    "\x00\x01\x1b\x7f NUL and controls",
    "\u0378\u0530\U000E0000\U0010FFFF unassigned",
    "\u0301 leading mark, e\u0301\u0302\u0303",
    "\u05e9\u05dc\u05d5\u05dd mixed \u0627\u0644\u0639\u0631\u0628\u064a\u0629",
    "\U0001F600\u200d\U0001F469\ufe0f emoji",
    "x" * 100_000,
    "\u4e00" * 20_000,
])
def test_add_text_takes_any_string(text):
    scene = cc.Scene(100, 100)
    scene.add_text(10, 20, text, 12)
    scene.add_text(10, 20, text, 12, (255, 0, 0, 128), "math")
    scene.add_text(x=1.0, y=2.0, text=text, size=8, color=(0, 0, 0, 255), font="body-bold")


@pytest.mark.parametrize("kwargs, message", [
    ({"x": "1"}, "argument 'x': "),
    ({"text": 5}, "argument 'text': expected str"),
    ({"text": b"ab"}, "argument 'text': expected str"),
    ({"size": None}, "argument 'size': "),
    ({"color": [0, 0, 0, 255]}, "argument 'color': "),
    ({"color": (0, 0, 0)}, "argument 'color': expected tuple of length 4, but got tuple of length 3"),
    ({"font": None}, "argument 'font': expected str"),
])
def test_add_text_argument_errors_name_the_parameter(scene, kwargs, message):
    args = {"x": 1.0, "y": 2.0, "text": "ab", "size": 10.0}
    args.update(kwargs)
    with pytest.raises(TypeError) as error:
        scene.add_text(**args)
    assert str(error.value).startswith(message)


def test_add_text_colour_component_out_of_range_is_overflow(scene):
    with pytest.raises(OverflowError):
        scene.add_text(1, 2, "ab", 10, (256, 0, 0, 255))


def test_lone_surrogate_is_refused_not_crashed(scene):
    with pytest.raises(UnicodeEncodeError):
        scene.add_text(1, 2, "a\ud800b", 10)
    with pytest.raises(UnicodeEncodeError):
        scene.measure_text("\udfff", 10)


def test_text_calls_on_a_scene_inside_a_group(scene):
    scene.begin_group(1, 0, 0, 1, 5, 5)
    scene.add_text(0, 0, "in group", 10)
    scene.end_group()
    assert scene.missing_glyphs("in group") == []


@pytest.mark.skipif(not hasattr(cc.Scene, "to_png"), reason="needs the raster renderer")
def test_glyph_ink_lands_where_its_outline_says():
    from PIL import Image

    size, x, y = 40.0, 12.0, 50.0
    scene = cc.Scene(80, 64)
    scene.add_text(x, y, "H", size)
    image = Image.open(io.BytesIO(scene.to_png(dpi=72.0))).convert("L")
    dark = image.point(lambda v: 255 if v < 128 else 0)
    left, top, right, bottom = dark.getbbox()

    glyph_set = REGULAR.getGlyphSet()
    pen = BoundsPen(glyph_set)
    glyph_set["H"].draw(pen)
    x_min, y_min, x_max, y_max = pen.bounds
    scale = size / UNITS
    assert left == pytest.approx(x + x_min * scale, abs=1)
    assert right == pytest.approx(x + x_max * scale, abs=1)
    assert top == pytest.approx(y - y_max * scale, abs=1)
    assert bottom == pytest.approx(y - y_min * scale, abs=1)
