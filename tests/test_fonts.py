"""The font registry: body-face resolution against the preferred families, the
host font database read from fontconfig, the math font set and their errors.

In this process the database holds only the built-in faces (see conftest.py);
every other configuration runs in a subprocess of its own."""

import os
import pathlib

import pytest
from fontTools.ttLib import TTFont

import _corvanth_core as cc
from font_fixtures import (FIRA_MATH, LIBERATION, STIX_MATH, build_fixture_fonts, renamed,
                           run_with_fonts, save, write_config)

DEFAULT_FAMILIES = ["Arial", "Helvetica", "Liberation Sans"]
LIBERATION_NAMES = [("body", "LiberationSans-Regular"), ("body-bold", "LiberationSans-Bold"),
                    ("body-italic", "LiberationSans-Italic"),
                    ("body-bolditalic", "LiberationSans-BoldItalic")]


@pytest.fixture(autouse=True)
def restore_settings():
    yield
    cc.set_sans_serif([])
    cc.set_mathtext_fontset("sans")


@pytest.fixture(scope="module")
def fixture_config(tmp_path_factory):
    return build_fixture_fonts(tmp_path_factory.mktemp("fixture-fonts"))


def advance(path, char, size):
    """The advance of one character in points, from the font's hmtx."""
    font = TTFont(path)
    glyph = font.getBestCmap()[ord(char)]
    return font["hmtx"].metrics[glyph][0] * size / font["head"].unitsPerEm


# --- in this process: only the built-in faces --------------------------------

def test_defaults_resolve_to_builtin_liberation_sans():
    assert cc.get_sans_serif() == DEFAULT_FAMILIES
    assert cc.resolved_font_name() == "Liberation Sans"
    assert cc.resolved_font_variants() == LIBERATION_NAMES
    assert cc.body_font_bytes() == LIBERATION["regular"].read_bytes()


def test_unknown_family_falls_back_to_liberation_for_every_style():
    cc.set_sans_serif(["No Such Family"])
    assert cc.get_sans_serif() == ["No Such Family"]
    assert cc.resolved_font_name() == "Liberation Sans"
    assert cc.resolved_font_variants() == LIBERATION_NAMES


@pytest.mark.parametrize("families", [[], ()])
def test_empty_list_restores_the_default(families):
    cc.set_sans_serif(["A", "B"])
    cc.set_sans_serif(families)
    assert cc.get_sans_serif() == DEFAULT_FAMILIES


def test_names_are_stored_as_given():
    names = [" Arial", "Arial", "Arial", "", "\x00x"]
    cc.set_sans_serif(tuple(names))
    assert cc.get_sans_serif() == names


@pytest.mark.parametrize("bad, message", [
    ("Arial", "argument 'families': a str is not taken as a sequence"),
    (5, "argument 'families': 'int' object is not a sequence"),
    (["Arial", 3], "argument 'families': expected str, got int"),
    ([b"Arial"], "argument 'families': expected str, got bytes"),
])
def test_set_sans_serif_refuses_non_string_lists_and_keeps_the_setting(bad, message):
    cc.set_sans_serif(["Kept"])
    with pytest.raises(TypeError) as error:
        cc.set_sans_serif(bad)
    assert str(error.value) == message
    assert cc.get_sans_serif() == ["Kept"]


@pytest.mark.parametrize("name, quoted", [
    ("STIX", '"STIX"'),
    ("", '""'),
    (" sans", '" sans"'),
    ('a"b\\c', '"a\\"b\\\\c"'),
    ("tab\there\nnul\x00esc\x1b", '"tab\\there\\nnul\\0esc\\u{1b}"'),
    ("σ", '"σ"'),
])
def test_unknown_mathtext_fontset_is_refused_with_the_debug_quoted_name(name, quoted):
    cc.set_mathtext_fontset("stix")
    with pytest.raises(ValueError) as error:
        cc.set_mathtext_fontset(name)
    assert str(error.value) == f"unknown mathtext fontset {quoted}; expected 'sans' or 'stix'"
    assert cc.get_mathtext_fontset() == "stix"


def test_mathtext_fontset_round_trip_and_argument_type():
    assert cc.get_mathtext_fontset() == "sans"
    cc.set_mathtext_fontset("stix")
    assert cc.get_mathtext_fontset() == "stix"
    cc.set_mathtext_fontset(name="sans")
    assert cc.get_mathtext_fontset() == "sans"
    with pytest.raises(TypeError, match="^argument 'name': "):
        cc.set_mathtext_fontset(1)


def test_math_selector_follows_the_math_font_set(scene):
    # "ä" has different advances in Fira Math and STIX Two Math.
    assert scene.measure_text("ä", 10, "math") == pytest.approx(advance(FIRA_MATH, "ä", 10))
    cc.set_mathtext_fontset("stix")
    assert scene.measure_text("ä", 10, "math") == pytest.approx(advance(STIX_MATH, "ä", 10))


@pytest.mark.parametrize("selector, face", [
    ("body", "regular"), ("", "regular"), ("serif", "regular"), ("BOLD", "regular"),
    ("bold", "bold"), ("body-bold", "bold"), ("oblique", "italic"), ("body-italic", "italic"),
    ("body-bolditalic", "bolditalic"), ("bold oblique", "bolditalic"),
])
def test_font_selectors_pick_the_body_face_of_their_style(scene, selector, face):
    # U+010F has a different advance in each of the four Liberation Sans faces.
    expected = advance(LIBERATION[face], "\u010f", 10)
    assert scene.measure_text("\u010f", 10, selector) == pytest.approx(expected, rel=1e-6)


def test_signatures_are_introspectable():
    assert cc.set_sans_serif.__text_signature__ == "(families)"
    assert cc.set_mathtext_fontset.__text_signature__ == "(name)"
    assert cc.resolved_font_variants.__text_signature__ == "()"


# --- fixture configurations, one subprocess each ------------------------------

def test_family_resolution_rules(fixture_config):
    code = """
out = {}
cc.set_sans_serif(["Test Upright"])
out["upright"] = [cc.resolved_font_name(), cc.resolved_font_variants()]
cc.set_sans_serif(["Test Weights"])
out["weights"] = cc.resolved_font_variants()
cc.set_sans_serif(["Missing", "Test Upright", "Liberation Sans"])
out["first_existing"] = cc.resolved_font_variants()
cc.set_sans_serif(["Test Collection"])
out["collection"] = [cc.resolved_font_variants(), cc.body_font_bytes().hex()]
emit(out)
"""
    out, stderr = run_with_fonts(code, fixture_config)
    assert stderr == ""
    upright = ["TestUpright-Regular"] * 4
    assert out["upright"] == ["Test Upright", [[s, n] for (s, _), n in zip(LIBERATION_NAMES, upright)]]
    # 400 is answered by 500 (heavier up to 500 first), 700 by the nearest lighter.
    assert [n for _, n in out["weights"]] == ["TestWeights-Medium"] * 4
    # The first family that exists wins even without the requested style.
    assert [n for _, n in out["first_existing"]] == upright
    collection_names = [n for _, n in out["collection"][0]]
    assert collection_names == ["TestCollection-Regular", "TestCollection-Bold"] * 2
    whole_file = (fixture_config.parent.parent / "fonts" / "collection.ttc").read_bytes()
    assert bytes.fromhex(out["collection"][1]) == whole_file


def test_cache_is_emptied_by_set_sans_serif(fixture_config):
    code = """
names = [cc.resolved_font_name()]
cc.set_sans_serif(["Test Upright"])
names.append(cc.resolved_font_name())
cc.set_sans_serif([])
names.append(cc.resolved_font_name())
names.append(cc.get_sans_serif())
emit(names)
"""
    out, _ = run_with_fonts(code, fixture_config)
    assert out == ["Liberation Sans", "Test Upright", "Liberation Sans", DEFAULT_FAMILIES]


def test_fallback_faces_come_from_the_host_database(fixture_config, tmp_path):
    # "Noto Sans CJK JP" lives in a lowercase .ttc file and is the only face
    # with Hebrew; "DejaVu Sans" (the symbol subset) the only one with U+203B.
    code = """
s = cc.Scene(10, 10)
cc.set_sans_serif(["Test Upright"])
emit(s.missing_glyphs("\\u05d0\\u203b\\u4e00"))
"""
    out, _ = run_with_fonts(code, fixture_config)
    assert out == ["\u4e00"]
    # Without the host faces only the math face backs up the body face
    # (built-in Liberation Sans here, which has Hebrew).
    empty = write_config(tmp_path / "empty", [tmp_path / "no-fonts"])
    out, _ = run_with_fonts(code, empty)
    assert out == ["\u203b", "\u4e00"]


def test_fallback_list_keeps_the_math_face_it_was_built_with(fixture_config):
    # U+2312 is in STIX Two Math only: once the list is built under "stix"
    # it stays drawable after switching back to "sans".
    code = """
s = cc.Scene(10, 10)
cc.set_mathtext_fontset("stix")
first = s.missing_glyphs("\\u2312")
cc.set_mathtext_fontset("sans")
emit([first, s.missing_glyphs("\\u2312")])
"""
    out, _ = run_with_fonts(code, fixture_config)
    assert out == [[], []]
    code_sans_first = """
s = cc.Scene(10, 10)
first = s.missing_glyphs("\\u2312")
cc.set_mathtext_fontset("stix")
emit([first, s.missing_glyphs("\\u2312")])
"""
    out, _ = run_with_fonts(code_sans_first, fixture_config)
    assert out == [["\u2312"], ["\u2312"]]


def test_face_truncated_after_indexing_falls_back(tmp_path):
    fonts = tmp_path / "fonts"
    face = save(renamed(LIBERATION["regular"], "Test Vanishing", "TestVanishing-Regular"),
                fonts / "vanishing.ttf")
    config = write_config(tmp_path / "config", [fonts])
    code = f"""
cc.set_sans_serif(["Test Vanishing"])
found = cc.resolved_font_name()
with open({str(face)!r}, "r+b") as f:
    f.truncate(300)
cc.set_sans_serif(["Test Vanishing", "Test Vanishing"])
emit([found, cc.resolved_font_variants()])
"""
    out, stderr = run_with_fonts(code, config)
    assert stderr == ""
    assert out == ["Test Vanishing", [list(p) for p in LIBERATION_NAMES]]


def test_no_configuration_scans_the_home_font_directories(tmp_path):
    home = tmp_path / "home"
    save(renamed(LIBERATION["regular"], "Test Home", "TestHome-Regular"), home / ".fonts" / "h.ttf")
    save(renamed(LIBERATION["bold"], "Test Home", "TestHome-Bold", "Bold", weight=700),
         home / ".local" / "share" / "fonts" / "hb.ttf")
    code = 'cc.set_sans_serif(["Test Home"]); emit(cc.resolved_font_variants())'
    out, stderr = run_with_fonts(code, tmp_path / "missing.conf", home=home)
    assert stderr == ""
    assert [n for _, n in out] == ["TestHome-Regular", "TestHome-Bold"] * 2


def test_user_configuration_under_xdg_config_home(tmp_path):
    fonts = tmp_path / "fonts"
    save(renamed(LIBERATION["regular"], "Test Xdg", "TestXdg-Regular"), fonts / "x.ttf")
    write_config(tmp_path / "xdg" / "fontconfig", [fonts])
    code = 'cc.set_sans_serif(["Test Xdg"]); emit(cc.resolved_font_name())'
    out, _ = run_with_fonts(code, env={"XDG_CONFIG_HOME": str(tmp_path / "xdg")},
                            home=tmp_path / "home")
    assert out == "Test Xdg"


def test_the_module_writes_no_files_and_prints_nothing(fixture_config, tmp_path):
    home = tmp_path / "home"
    home.mkdir()
    code = """
s = cc.Scene(10, 10)
s.add_text(0, 5, "x\\u05d0\\u4e00", 10)
emit(cc.resolved_font_name())
"""
    out, stderr = run_with_fonts(code, fixture_config, home=home)
    assert (out, stderr) == ("Liberation Sans", "")
    assert list(home.rglob("*")) == []


def test_concurrent_first_use_resolves_once(fixture_config):
    code = """
import threading
cc.set_sans_serif(["Test Upright"])
results, errors = [], []
def work():
    try:
        s = cc.Scene(10, 10)
        s.add_text(0, 5, "ab\\u05d0", 10)
        results.append((cc.resolved_font_name(), cc.get_mathtext_fontset(), s.measure_text("ab", 10)))
    except BaseException as e:
        errors.append(repr(e))
threads = [threading.Thread(target=work) for _ in range(8)]
for t in threads: t.start()
for t in threads: t.join()
emit([sorted(set(map(tuple, results))), errors])
"""
    out, _ = run_with_fonts(code, fixture_config)
    assert out[1] == []
    assert len(out[0]) == 1 and out[0][0][0] == "Test Upright"
