"""Vertical metrics and decoration positions (Scene.font_vmetrics and
Scene.text_decorations), against the fonts' tables read with fontTools."""

import numpy as np
import pytest
from fontTools.ttLib import TTFont

import _corvanth_core as cc
from font_fixtures import FIRA_MATH, LIBERATION, build_fixture_fonts, run_with_fonts


def expected_metrics(path, size):
    """The seven values in float32, from the tables (hhea unless the font sets
    USE_TYPO_METRICS; these fonts have non-zero hhea values)."""
    font = TTFont(path)
    os2, hhea, post = font["OS/2"], font["hhea"], font["post"]
    f = np.float32
    s = f(size) / f(font["head"].unitsPerEm)
    typo = os2.version >= 4 and os2.fsSelection & 0x80
    ascender, descender, gap = ((os2.sTypoAscender, os2.sTypoDescender, os2.sTypoLineGap) if typo
                                else (hhea.ascent, hhea.descent, hhea.lineGap))
    vmetrics = (f(ascender) * s, -f(descender) * s, f(gap) * s)
    decorations = (-f(post.underlinePosition) * s, f(post.underlineThickness) * s,
                   -f(os2.yStrikeoutPosition) * s, f(os2.yStrikeoutSize) * s)
    return tuple(map(float, vmetrics)), tuple(map(float, decorations))


@pytest.mark.parametrize("font, path", [
    ("body", LIBERATION["regular"]), ("body-bold", LIBERATION["bold"]),
    ("italic", LIBERATION["italic"]), ("math", FIRA_MATH),
])
@pytest.mark.parametrize("size", [10.0, 7.5, 2048.0])
def test_metrics_match_the_font_tables(scene, font, path, size):
    vmetrics, decorations = expected_metrics(path, size)
    assert scene.font_vmetrics(size, font) == vmetrics
    assert scene.text_decorations(size, font) == decorations


def test_signs_follow_the_scene_axes(scene):
    ascent, descent, line_gap = scene.font_vmetrics(12)
    underline, underline_thickness, strikeout, strikeout_thickness = scene.text_decorations(12)
    assert ascent > 0 and descent > 0 and line_gap >= 0
    assert underline > 0 and strikeout < 0
    assert underline_thickness > 0 and strikeout_thickness > 0


def test_doubling_the_size_doubles_all_seven_values(scene):
    for font in ("body", "body-bolditalic", "math"):
        small = scene.font_vmetrics(9, font) + scene.text_decorations(9, font)
        large = scene.font_vmetrics(18, font=font) + scene.text_decorations(size=18, font=font)
        assert large == tuple(2 * v for v in small)


@pytest.mark.parametrize("size", [0.0, -3.0, float("nan"), float("inf")])
def test_odd_sizes_scale_without_failing(scene, size):
    values = scene.font_vmetrics(size) + scene.text_decorations(size)
    assert len(values) == 7 and all(isinstance(v, float) for v in values)


def test_argument_errors(scene):
    with pytest.raises(TypeError, match="^argument 'size': "):
        scene.font_vmetrics("12")
    with pytest.raises(TypeError, match="^argument 'font': "):
        scene.text_decorations(12, 3)


def test_faces_without_post_or_os2_and_with_typo_metrics(tmp_path):
    config = build_fixture_fonts(tmp_path)
    code = """
s = cc.Scene(10, 10)
out = {}
for family in ("Test NoPost", "Test NoOS2", "Test Typo"):
    cc.set_sans_serif([family])
    out[family] = [s.font_vmetrics(10), s.text_decorations(10)]
emit(out)
"""
    out, _ = run_with_fonts(code, config)
    regular_vmetrics, regular_decorations = expected_metrics(LIBERATION["regular"], 10)
    # No post: underline at 0.1 em below the baseline, 0.05 em thick.
    assert out["Test NoPost"][1][:2] == [1.0, 0.5]
    assert out["Test NoPost"][1][2:] == list(regular_decorations[2:])
    # No OS/2: strikeout 0.25 em above the baseline, 0.05 em thick.
    assert out["Test NoOS2"][1][2:] == [-2.5, 0.5]
    assert out["Test NoOS2"][1][:2] == list(regular_decorations[:2])
    assert out["Test NoOS2"][0] == list(regular_vmetrics)
    # USE_TYPO_METRICS: typo values (1491, -431, 307 of 2048) instead of hhea's.
    typo = TTFont(LIBERATION["regular"])["OS/2"]
    f = np.float32
    s = f(10) / f(2048)
    assert out["Test Typo"][0] == [float(f(typo.sTypoAscender) * s),
                                   float(-f(typo.sTypoDescender) * s),
                                   float(f(typo.sTypoLineGap) * s)]
    assert out["Test Typo"][0] != list(regular_vmetrics)
