"""Scene.to_svg: every document parsed with lxml, numbers checked against
Python's own correctly rounded formatting, embedded PNGs decoded with Pillow,
fonts with fontTools, and a whole figure rendered by rsvg-convert."""

import base64
import io
import math
import os
import pathlib
import random
import re
import shutil
import subprocess
import sys

import numpy as np
import pytest
from fontTools.ttLib import TTFont
from lxml import etree
from PIL import Image

import _corvanth_core as cc
from pixel_helpers import refusals_during_export
import png_reader

SVG_NS = "http://www.w3.org/2000/svg"
XLINK_NS = "http://www.w3.org/1999/xlink"
XLINK_HREF = f"{{{XLINK_NS}}}href"
FONTS = pathlib.Path(__file__).resolve().parent.parent / "fonts"
BLACK = (0, 0, 0, 255)
HEADER = '<?xml version="1.0" encoding="UTF-8"?>\n'


def to_svg(scene, *args, **kwargs):
    """The document, after checking that an XML parser reads it."""
    document = scene.to_svg(*args, **kwargs)
    assert isinstance(document, str)
    root = etree.fromstring(document.encode("utf-8"))
    assert root.tag == f"{{{SVG_NS}}}svg"
    return document


def lines(document):
    assert document.endswith("\n")
    return document.split("\n")[:-1]


def elements(document, tag):
    root = etree.fromstring(document.encode("utf-8"))
    return root.findall(f".//{{{SVG_NS}}}{tag}")


def path_d(points, **kwargs):
    """The d attribute of one path made of `points`."""
    scene = cc.Scene(10, 10)
    scene.add_path(points, **kwargs)
    (path,) = elements(to_svg(scene), "path")
    return path.get("d")


def python_f3(value):
    """Three decimals from the exact binary value, ties to even: Python's own
    formatting is correctly rounded, only its non-finite spellings differ."""
    if math.isnan(value):
        return "NaN"
    if math.isinf(value):
        return "inf" if value > 0 else "-inf"
    return format(value, ".3f")


# ---- the worked example ------------------------------------------------------

def test_worked_example_line_by_line():
    scene = cc.Scene(100, 50)
    scene.begin_group(2, 0, 0, 2, 10, 5, clip=(0, 0, 40, 20), opacity=0.5)
    scene.add_path([(0, 0), (10, 0), (10, 10)], fill_color=(255, 0, 0, 255),
                   stroke_color=(0, 0, 255, 128), stroke_width=1.5, close=True, cap="round",
                   join="miter")
    scene.end_group()
    scene.add_text(5, 40, "Hi", 12)
    got = lines(to_svg(scene))

    font_data = base64.b64encode(cc.body_font_bytes()).decode("ascii")
    assert font_data == base64.b64encode((FONTS / "LiberationSans-Regular.ttf").read_bytes()).decode()
    assert got[:9] == [
        '<?xml version="1.0" encoding="UTF-8"?>',
        f'<svg xmlns="{SVG_NS}" xmlns:xlink="{XLINK_NS}" width="100pt" height="50pt" '
        'viewBox="0 0 100 50">',
        "<defs><style>",
        "@font-face{font-family:'CorvanthFont0';src:url(data:font/ttf;base64,"
        f"{font_data}) format('truetype');}}",
        '</style><clipPath id="clip0" clipPathUnits="userSpaceOnUse"><path d="M0.000 0.000 '
        'L40.000 0.000 L40.000 20.000 L0.000 20.000 Z"/></clipPath>',
        "</defs>",
        '<g transform="matrix(2.000,0.000,0.000,2.000,10.000,5.000)" opacity="0.500" '
        'clip-path="url(#clip0)">',
        '<path d="M0.000 0.000 L10.000 0.000 L10.000 10.000 Z" fill="#ff0000" stroke="#0000ff" '
        'stroke-width="1.500" stroke-opacity="0.502" stroke-linecap="round"/>',
        "</g>",
    ]
    assert got[10:] == ["</svg>"]

    text = re.fullmatch(r'<text x="5\.000 ([0-9.]+)" y="40\.000 40\.000" '
                        r"font-family=\"'CorvanthFont0', sans-serif\" font-size=\"12\" "
                        r'fill="#000000" xml:space="preserve">Hi</text>', got[9])
    assert text, got[9]
    # The second glyph sits one advance of "H" further: 1479 of 2048 units at 12 pt.
    font = TTFont(FONTS / "LiberationSans-Regular.ttf")
    advance, _ = font["hmtx"][font.getBestCmap()[ord("H")]]
    expected = 5 + float(np.float32(advance) * (np.float32(12) / np.float32(font["head"].unitsPerEm)))
    assert abs(float(text.group(1)) - expected) <= 0.0015


# ---- number formats ------------------------------------------------------------

@pytest.mark.parametrize("value, text", [
    (0.0, "0.000"),
    (-0.0, "-0.000"),
    (-1e-9, "-0.000"),         # negative values keep their sign even when they round to zero
    (0.0625, "0.062"),         # exactly halfway: the even digit
    (0.1875, "0.188"),
    (-0.0625, "-0.062"),
    (1.0625, "1.062"),
    (123456789.0625, "123456789.062"),
    (1.0005, "1.000"),         # its binary value is just below the half
    (2.0005, "2.001"),         # ... and this one just above
    (0.0005, "0.001"),
    (2.675, "2.675"),
    (3000000.0005, "3000000.001"),
    (1e20, "100000000000000000000.000"),
    (-12.3456, "-12.346"),
])
def test_f3_table(value, text):
    assert path_d([(value, 1.0)]) == f"M{text} 1.000"


def test_f3_agrees_with_correct_rounding_everywhere():
    rng = random.Random(7)
    values = [rng.uniform(-1e4, 1e4) for _ in range(3000)]
    values += [k / 16 + sign * 1e-12 * j for k in range(-300, 300) for sign in (-1, 1)
               for j in (0, 1)]
    values += [(k + 0.5) / 1000 for k in range(-2000, 2000)]  # near ties that are not exact
    values += [rng.uniform(-1, 1) * 10.0 ** rng.randint(-8, 40) for _ in range(2000)]
    values += [2147483.6475, 2147483.6485, -2147483.6475, 1.7976931348623157e308, 5e-324]
    points = [(v, -v) for v in values]
    tokens = path_d(points).replace("M", "").replace("L", "").split(" ")
    expected = [python_f3(c) for v in values for c in (v, -v)]
    assert tokens == expected


@pytest.mark.parametrize("width, height, text_w, text_h", [
    (640, 480, "640", "480"),
    (6.4, 0.1, "6.4", "0.1"),
    (0.30000000000000004, 1e22, "0.30000000000000004", "10000000000000000000000"),
    (1e-7, 2.5, "0.0000001", "2.5"),
    (math.nan, -0.0, "NaN", "-0"),
])
def test_page_size_is_shortest(width, height, text_w, text_h):
    document = to_svg(cc.Scene(width, height))
    assert lines(document)[1].endswith(
        f'width="{text_w}pt" height="{text_h}pt" viewBox="0 0 {text_w} {text_h}">')


@pytest.mark.parametrize("size", [9.6, 12.0, 0.1, 7.3])
def test_font_size_is_shortest_for_32_bits(size):
    scene = cc.Scene(50, 50)
    scene.add_text(0, 20, "x", size)
    (text,) = elements(to_svg(scene), "text")
    assert text.get("font-size") == np.format_float_positional(np.float32(size), trim="-")


@pytest.mark.parametrize("alpha, opacity", [(0, "0.000"), (1, "0.004"), (128, "0.502"),
                                            (254, "0.996")])
def test_colours_and_opacities(alpha, opacity):
    scene = cc.Scene(10, 10)
    scene.add_path([(0, 0), (1, 1)], fill_color=(0x1F, 0x77, 0xB4, alpha))
    (path,) = elements(to_svg(scene), "path")
    assert path.get("fill") == "#1f77b4"
    assert path.get("fill-opacity") == opacity


# ---- paths ---------------------------------------------------------------------

def test_path_without_fill_or_stroke_and_empty_path():
    scene = cc.Scene(10, 10)
    scene.add_path([])
    scene.add_path([(1, 2)], close=True, fill_rule="evenodd")
    assert lines(to_svg(scene))[2:] == [
        '<path d="" fill="none" stroke="none"/>',
        '<path d="M1.000 2.000 Z" fill="none" fill-rule="evenodd" stroke="none"/>',
        "</svg>",
    ]


@pytest.mark.parametrize("cap, join, attributes", [
    ("butt", "miter", ""),
    ("round", "round", ' stroke-linecap="round" stroke-linejoin="round"'),
    ("square", "bevel", ' stroke-linecap="square" stroke-linejoin="bevel"'),
])
def test_stroke_caps_and_joins(cap, join, attributes):
    scene = cc.Scene(10, 10)
    scene.add_path([(0, 0), (5, 5)], stroke_color=(1, 2, 3, 255), stroke_width=0.25, cap=cap,
                   join=join)
    assert lines(to_svg(scene))[2] == (
        f'<path d="M0.000 0.000 L5.000 5.000" fill="none" stroke="#010203" '
        f'stroke-width="0.250"{attributes}/>')


@pytest.mark.parametrize("dash, text", [
    ([3, 1, 2], "3.000,1.000,2.000"),   # odd count: written as stored (readers repeat it)
    ([0.1, 0.2], "0.100,0.200"),       # stored as 32-bit floats
    ([0, 2], "0.000,2.000"),
    # Lists no reader can follow stroke solid, as in the raster and the PDF.
    ([-1, 0.5], None),
    ([4, -2], None),
    ([0, 0], None),
    ([math.inf, 1], None),
    ([math.nan, 1], None),
    ([5], None),
])
def test_dash_arrays(dash, text):
    scene = cc.Scene(10, 10)
    scene.add_path([(0, 0), (5, 5)], stroke_color=BLACK, dash=dash)
    (path,) = elements(to_svg(scene), "path")
    assert path.get("stroke-dasharray") == text
    assert path.get("stroke") == "#000000"


def test_quad_and_cubic_commands():
    scene = cc.Scene(10, 10)
    scene.begin_group(1, 0, 0, 1, 0, 0, clip_circle=(1, 2, 1))
    scene.end_group()
    (clip_path,) = elements(to_svg(scene), "path")
    d = clip_path.get("d")
    assert d.startswith("M2.000 2.000 C2.000 2.552 ")
    assert d.count("C") == 4 and d.endswith(" Z")


def _non_finite_path(scene):
    scene.add_path([(1, 1), (math.nan, 4), (5, 5)], stroke_color=BLACK, fill_color=BLACK)


def _infinite_path(scene):
    scene.add_path([(1, 1), (math.inf, 4)], stroke_color=BLACK)


def _text_at_nan(scene):
    scene.add_text(math.nan, 5, "x", 8)


def _image_at_inf(scene):
    scene.add_image(np.zeros((2, 2, 4), np.uint8).tobytes(), 2, 2, 0, 0, math.inf, 5)


def _group_with_nan_matrix(scene):
    scene.begin_group(math.nan, 0, 0, 1, 0, 0)
    scene.add_path([(0, 0), (5, 5)], stroke_color=BLACK)
    scene.end_group()


@pytest.mark.parametrize("add", [_non_finite_path, _infinite_path, _text_at_nan, _image_at_inf,
                                 _group_with_nan_matrix])
def test_nodes_with_non_finite_geometry_write_nothing(add):
    # NaN and inf are not SVG numbers: readers draw a path up to the bad
    # vertex or text at x = 0, where the raster and the PDF draw nothing.
    scene = cc.Scene(10, 10)
    add(scene)
    scene.add_path([(0, 0), (1, 1)], stroke_color=(1, 2, 3, 255))  # a finite neighbour stays
    document = to_svg(scene)
    assert "NaN" not in document and "inf" not in document
    assert [p.get("stroke") for p in elements(document, "path")] == ["#010203"]
    assert not elements(document, "text") and not elements(document, "image")
    assert not elements(document, "g")


@pytest.mark.parametrize("width", [math.nan, -1.0, math.inf])
def test_stroke_width_readers_cannot_take_strokes_nothing(width):
    scene = cc.Scene(10, 10)
    scene.add_path([(0, 0), (5, 5)], stroke_color=BLACK, stroke_width=width)
    (path,) = elements(to_svg(scene), "path")
    assert path.get("stroke") == "none" and path.get("stroke-width") is None


# ---- groups and definitions ----------------------------------------------------

def test_no_defs_without_style_or_definitions():
    scene = cc.Scene(10, 10)
    scene.begin_group(1, 0, 0, 1, 0, 0)
    scene.add_path([(0, 0), (1, 1)], stroke_color=BLACK)
    scene.end_group()
    scene.add_markers_xform([math.nan], [0.0], 1, 0, 1, 0, "o", 3, BLACK)
    got = lines(to_svg(scene))
    assert got[2:] == ["<g>", '<path d="M0.000 0.000 L1.000 1.000" fill="none" stroke="#000000" '
                       'stroke-width="1.000" stroke-linejoin="round"/>', "</g>", "</svg>"]


@pytest.mark.parametrize("opacity, attribute", [
    (1.0, ""), (1.5, ""), (math.nan, ""), (0.25, ' opacity="0.250"'), (0.0, ' opacity="0.000"'),
    (-0.5, ' opacity="-0.500"'),
])
def test_group_opacity(opacity, attribute):
    scene = cc.Scene(10, 10)
    scene.begin_group(1, 0, 0, 1, 0, 0, opacity=opacity)
    scene.end_group()
    assert lines(to_svg(scene))[2] == f"<g{attribute}>"


def test_group_matrix_and_clip_ids_in_writing_order():
    scene = cc.Scene(10, 10)
    scene.begin_group(1, 0, 0, 1, 0, 0, clip=(0, 0, 1, 1))
    scene.begin_group(0.5, -0.0, 0, 1, 3, -4.0625, clip=(0, 0, 2, 2))
    scene.end_group()
    scene.end_group()
    scene.begin_group(1, 0, 0, 1, 0, 0, clip=(0, 0, 3, 3))
    scene.end_group()
    document = to_svg(scene)
    clips = elements(document, "clipPath")
    assert [c.get("id") for c in clips] == ["clip0", "clip1", "clip2"]
    assert [c[0].get("d").split(" ")[2] for c in clips] == ["L1.000", "L2.000", "L3.000"]
    groups = elements(document, "g")
    assert [g.get("clip-path") for g in groups] == ["url(#clip0)", "url(#clip1)", "url(#clip2)"]
    assert groups[0].get("transform") is None
    assert groups[1].get("transform") == "matrix(0.500,-0.000,0.000,1.000,3.000,-4.062)"
    assert groups[1].getparent() is groups[0]


def test_unclosed_group_is_not_written():
    scene = cc.Scene(10, 10)
    scene.begin_group(1, 0, 0, 1, 0, 0)
    scene.add_path([(0, 0), (1, 1)], stroke_color=BLACK)
    assert lines(to_svg(scene))[2:] == ["</svg>"]


NESTING_PROBE = r"""
import os, sys
import _corvanth_core as cc
depth = int(sys.argv[1])
scene = cc.Scene(10, 10)
for _ in range(depth):
    scene.begin_group(1, 0, 0, 1, 0, 0)
scene.add_path([(0, 0), (1, 1)], stroke_color=(0, 0, 0, 255))
for _ in range(depth):
    scene.end_group()
document = scene.to_svg()
lines = document.split("\n")
print(document.count("<g>\n"), document.count("</g>\n"), lines[2 + depth][:6])
sys.stdout.flush()
# Leaves without freeing the scene: tearing down a tree this deep is the
# scene model's own concern, not the writer's.
os._exit(0)
"""


def test_deeply_nested_groups():
    depth = 100_000
    out = subprocess.run([sys.executable, "-c", NESTING_PROBE, str(depth)], check=True,
                         capture_output=True, text=True).stdout.split()
    assert out == [str(depth), str(depth), "<path"]


# ---- text ----------------------------------------------------------------------

def font_faces(document):
    return re.findall(r"@font-face\{font-family:'(CorvanthFont\d+)';src:url\(data:font/ttf;base64,"
                      r"([A-Za-z0-9+/=]*)\) format\('truetype'\);\}\n", document)


COLLECTION_PROBE = """
cc.set_sans_serif(["Probe Collection"])
scene = cc.Scene(100, 40)
scene.add_text(0, 10, "bold", 10, (0, 0, 0, 255), "body-bold")
scene.add_text(0, 30, "regular", 10)
scene.add_text(0, 35, "again", 10)
emit(scene.to_svg())
"""


def test_a_face_of_a_collection_is_embedded_as_a_font_of_its_own(tmp_path):
    # CSS cannot choose a face from a collection (browsers take the first),
    # so each face is written as a single-face font holding its own tables
    # whole; the two faces of one file are two fonts.
    from font_fixtures import LIBERATION, renamed, run_with_fonts, save_collection, write_config
    from fontTools.ttLib import TTCollection
    path = save_collection([
        renamed(LIBERATION["regular"], "Probe Collection", "ProbeCollection-Regular"),
        renamed(LIBERATION["bold"], "Probe Collection", "ProbeCollection-Bold", "Bold",
                weight=700)], tmp_path / "fonts" / "probe.ttc")
    document, _ = run_with_fonts(COLLECTION_PROBE, write_config(tmp_path / "conf",
                                                                [path.parent]))
    faces = font_faces(document)
    assert [name for name, _ in faces] == ["CorvanthFont0", "CorvanthFont1"]
    families = [t.get("font-family") for t in elements(document, "text")]
    assert families == ["'CorvanthFont0', sans-serif"] + ["'CorvanthFont1', sans-serif"] * 2
    collection = TTCollection(str(path))
    for (_, data), source in zip(faces, [collection.fonts[1], collection.fonts[0]]):
        raw = base64.b64decode(data)
        assert raw[:4] == b"\x00\x01\x00\x00"  # a single font, not 'ttcf'
        words = np.frombuffer(raw + bytes(-len(raw) % 4), ">u4").astype(np.uint64)
        assert int(words.sum()) % 2**32 == 0xB1B0AFBA  # the whole-file checksum holds
        font = TTFont(io.BytesIO(raw), checkChecksums=2)  # every table's checksum too
        assert sorted(font.reader.keys()) == sorted(source.reader.keys())
        for tag in source.reader.keys():
            if tag != "head":
                assert font.reader[tag] == source.reader[tag], tag
        assert font["head"].unitsPerEm == source["head"].unitsPerEm
        assert font["name"].getDebugName(6) == source["name"].getDebugName(6)


def test_a_font_that_is_not_a_collection_goes_in_whole():
    scene = cc.Scene(100, 20)
    scene.add_text(0, 10, "one", 10)
    ((_, data),) = font_faces(to_svg(scene))
    body = cc.body_font_bytes()
    if body[:4] == b"ttcf":
        pytest.skip("the host's body font is a collection")
    assert base64.b64decode(data) == body


def test_one_font_face_per_font_and_a_second_font():
    scene = cc.Scene(100, 100)
    scene.add_text(0, 10, "one", 10)
    scene.add_text(0, 30, "two", 10, (10, 20, 30, 128))
    scene.add_text(0, 50, "bold", 10, BLACK, "body-bold")
    document = to_svg(scene)
    faces = font_faces(document)
    assert [name for name, _ in faces] == ["CorvanthFont0", "CorvanthFont1"]
    assert base64.b64decode(faces[0][1]) == (FONTS / "LiberationSans-Regular.ttf").read_bytes()
    assert base64.b64decode(faces[1][1]) == (FONTS / "LiberationSans-Bold.ttf").read_bytes()
    texts = elements(document, "text")
    assert [t.get("font-family") for t in texts] == [
        "'CorvanthFont0', sans-serif", "'CorvanthFont0', sans-serif", "'CorvanthFont1', sans-serif"]
    assert [t.get("opacity") for t in texts] == [None, "0.502", None]
    assert texts[1].get("fill") == "#0a141e"


def test_text_without_glyphs_registers_its_font_only():
    scene = cc.Scene(10, 10)
    scene.add_text(0, 5, "", 10)
    document = to_svg(scene)
    assert len(font_faces(document)) == 1
    assert elements(document, "text") == []


def test_one_position_per_glyph_in_group_coordinates():
    scene = cc.Scene(100, 100)
    scene.begin_group(2, 0, 0, 2, 0, 0)
    scene.add_text(1.5, 20, "ab c", 10)
    scene.end_group()
    (text,) = elements(to_svg(scene), "text")
    xs = [float(v) for v in text.get("x").split(" ")]
    assert text.get("y") == " ".join(["20.000"] * 4)
    assert xs[0] == 1.5 and len(xs) == 4 and xs == sorted(xs)
    assert text.text == "ab c"


def text_content(document):
    return "".join(re.findall(r'xml:space="preserve">([^<]*)</text>', document))


def test_text_escaping():
    scene = cc.Scene(100, 20)
    scene.add_text(0, 10, "a<b & \"c\" 'd'>", 10)
    document = to_svg(scene)
    assert text_content(document) == "a&lt;b &amp; &quot;c&quot; 'd'&gt;"
    assert "".join(t.text for t in elements(document, "text")) == "a<b & \"c\" 'd'>"


def test_characters_xml_cannot_carry_are_left_out():
    forbidden = "".join(map(chr, [*range(0x00, 0x09), 0x0B, 0x0C, *range(0x0E, 0x20), 0xFFFE, 0xFFFF]))
    kept = "\t\n\r\x7f\x85\ufffd\U0001f600é"
    scene = cc.Scene(100, 20)
    scene.add_text(0, 10, "A" + forbidden + "B" + kept + "C", 10)
    document = to_svg(scene)
    assert text_content(document) == "AB" + kept + "C"


def is_left_out(c):
    return (ord(c) < 0x20 and c not in "\t\n\r") or c in "\ufffe\uffff"


@pytest.mark.parametrize("text", [
    "a\x00b\x01c\x08d",
    "\x00\x1fab\x0b\x0ccd\x1e",
    "\u00e9\x00\u00fc\ufffex\uffffy",  # two-byte kept, three-byte left out
    "a\tb\x00c",  # a tab stays, with its position
])
def test_left_out_characters_take_their_positions_with_them(text):
    scene = cc.Scene(200, 20)
    scene.add_text(3, 10, text, 10)
    (element,) = elements(to_svg(scene), "text")
    kept = [i for i, c in enumerate(text) if not is_left_out(c)]
    assert element.text == "".join(text[i] for i in kept)
    xs = [float(v) for v in element.get("x").split(" ")]
    assert len(xs) == len(element.get("y").split(" ")) == len(element.text)
    # Each kept character sits where its glyph is drawn: after the advance of
    # everything before it, left-out characters included.
    for x, i in zip(xs, kept):
        assert x == pytest.approx(3 + scene.measure_text(text[:i], 10), abs=1e-3)


def test_text_of_left_out_characters_only_writes_no_element():
    scene = cc.Scene(100, 20)
    scene.add_text(0, 10, "\x00\x01\uffff", 10)
    scene.add_text(0, 10, "ok", 10)
    (element,) = elements(to_svg(scene), "text")
    assert element.text == "ok" and len(element.get("x").split(" ")) == 2


# ---- markers -------------------------------------------------------------------

def test_marker_shape_once_and_one_use_per_point():
    scene = cc.Scene(100, 100)
    scene.add_markers_xform([math.nan], [1.0], 1, 0, 1, 0, "s", 4, BLACK)  # no point: no id
    scene.add_markers_xform([1.0, 2.0, 3.0], [4.0, 5.0, 6.0], 10, 0, 10, 0, "s", 4,
                            (255, 0, 0, 128), (0, 0, 255, 255), 0.5)
    got = lines(to_svg(scene))
    assert got[2:] == [
        '<defs><path id="m0" d="M-2.000 -2.000 L2.000 -2.000 L2.000 2.000 L-2.000 2.000 Z"/>',
        "</defs>",
        '<g fill="#ff0000" fill-opacity="0.502" stroke="#0000ff" stroke-width="0.500" '
        'stroke-linecap="round" stroke-linejoin="round">',
        '<use xlink:href="#m0" x="10.000" y="40.000"/>',
        '<use xlink:href="#m0" x="20.000" y="50.000"/>',
        '<use xlink:href="#m0" x="30.000" y="60.000"/>',
        "</g>",
        "</svg>",
    ]


def test_coloured_markers_and_open_shapes():
    scene = cc.Scene(100, 100)
    scene.add_markers_xform([1.0], [1.0], 1, 0, 1, 0, "+", 4, (9, 9, 9, 255))
    colours = [(255, 0, 0, 255), (0, 255, 0, 10), (0, 0, 255, 255)]
    scene.add_markers_xform_colored([1.0, math.nan, 3.0], [1.0, 2.0, 3.0], 1, 0, 1, 0, "o", 4,
                                    colours)
    document = to_svg(scene)
    assert [p.get("id") for p in elements(document, "path")] == ["m0", "m1"]
    groups = elements(document, "g")
    assert dict(groups[0].attrib) == {
        "fill": "none", "stroke": "#090909", "stroke-width": "1.000", "stroke-linecap": "round",
        "stroke-linejoin": "round"}
    assert dict(groups[1].attrib) == {"fill": "#ff0000", "stroke": "none"}
    uses = groups[1].findall(f"{{{SVG_NS}}}use")
    assert [(u.get(XLINK_HREF), u.get("x"), u.get("fill"), u.get("fill-opacity")) for u in uses] == [
        ("#m1", "1.000", "#ff0000", None), ("#m1", "3.000", "#0000ff", None)]


def uses_of(group):
    return group.findall(f"{{{SVG_NS}}}use")


@pytest.mark.parametrize("marker", ["+", "x"])
def test_coloured_open_markers_are_stroked_in_their_colours(marker):
    # As the uniform call strokes them in fill_color: no fill (the shape
    # encloses no area), at least 1 wide, round caps and joins, and each
    # point's colour on its own <use> as the stroke.
    scene = cc.Scene(100, 100)
    colours = [(255, 0, 0, 128), (0, 0, 255, 255), (0, 255, 0, 64)]
    scene.add_markers_xform_colored([1.0, 2.0, 3.0], [1.0, 2.0, 3.0], 1, 0, 1, 0, marker, 4,
                                    colours, edge_width=0.25)
    (group,) = elements(to_svg(scene), "g")
    assert dict(group.attrib) == {
        "fill": "none", "stroke": "#ff0000", "stroke-width": "1.000", "stroke-opacity": "0.502",
        "stroke-linecap": "round", "stroke-linejoin": "round"}
    # An opaque point after a translucent first one says so: it would
    # otherwise inherit the group's opacity.
    assert [(u.get("stroke"), u.get("stroke-opacity"), u.get("fill")) for u in uses_of(group)] == [
        ("#ff0000", "0.502", None), ("#0000ff", "1.000", None), ("#00ff00", "0.251", None)]


def test_coloured_open_markers_with_an_edge_colour_use_it():
    scene = cc.Scene(100, 100)
    scene.add_markers_xform_colored([1.0, 2.0], [1.0, 2.0], 1, 0, 1, 0, "x", 4,
                                    [(255, 0, 0, 255), (0, 255, 0, 255)], edge_color=BLACK,
                                    edge_width=3.0)
    (group,) = elements(to_svg(scene), "g")
    assert group.get("fill") == "none" and group.get("stroke") == "#000000"
    assert group.get("stroke-width") == "3.000"
    assert all(u.get("stroke") is None and u.get("fill") is None for u in uses_of(group))


def test_opaque_point_after_a_translucent_first_keeps_its_opacity():
    scene = cc.Scene(100, 100)
    scene.add_markers_xform_colored([1.0, 2.0], [1.0, 2.0], 1, 0, 1, 0, "s", 4,
                                    [(255, 0, 0, 51), (0, 0, 255, 255)])
    (group,) = elements(to_svg(scene), "g")
    assert group.get("fill-opacity") == "0.200"
    assert [u.get("fill-opacity") for u in uses_of(group)] == ["0.200", "1.000"]


def test_many_markers():
    n = 300_000
    xs = np.linspace(0, 1, n)
    scene = cc.Scene(100, 100)
    scene.add_markers_xform(xs, xs, 100, 0, 100, 0, "o", 2, BLACK)
    document = to_svg(scene)
    assert document.count('<use xlink:href="#m0" x="') == n
    assert document.count('id="m0"') == 1


# ---- images --------------------------------------------------------------------

def embedded_pngs(document):
    images = elements(document, "image")
    out = []
    for image in images:
        href = image.get(XLINK_HREF)
        assert href.startswith("data:image/png;base64,")
        out.append(base64.b64decode(href[len("data:image/png;base64,"):], validate=True))
    return images, out


def image_scene(side, rect=100.0, transform=(1, 0, 0, 1, 0, 0), rgba=None):
    scene = cc.Scene(200, 200)
    scene.begin_group(*transform)
    if rgba is None:
        y, x = np.mgrid[0:side, 0:side]
        rgba = np.stack([x * 7 % 256, y * 13 % 256, (x + y) % 256, 255 - x % 50], axis=-1)
        rgba = rgba.astype(np.uint8).tobytes()
    scene.add_image(rgba, side, side, 10, 20, rect, rect)
    scene.end_group()
    return scene, rgba


@pytest.mark.parametrize("side, dpi, transform, expected", [
    (10, 200.0, (1, 0, 0, 1, 0, 0), 278),       # low resolution: brought up to 200 dpi
    (1000, 200.0, (1, 0, 0, 1, 0, 0), 278),     # more pixels than needed: brought down
    (200, 200.0, (1, 0, 0, 1, 0, 0), 200),      # a pixel per point or more: kept
    (10, 0.0, (1, 0, 0, 1, 0, 0), 278),         # unusable dpi: 200
    (10, math.nan, (1, 0, 0, 1, 0, 0), 278),
    (10, -3.0, (1, 0, 0, 1, 0, 0), 278),
    (10, math.inf, (1, 0, 0, 1, 0, 0), 278),
    (10, 72.0, (1, 0, 0, 1, 0, 0), 100),
    (10, 200.0, (2, 0, 0, 2, 0, 0), 556),       # the group's scale counts
    (10, 200.0, (0, 2, -2, 0, 0, 0), 556),      # ... rotated as well
    (1, 200.0, (1, 0, 0, 1, 0, 0), 1),          # a single pixel stays one
])
def test_embedded_image_size(side, dpi, transform, expected):
    scene, _ = image_scene(side, transform=transform)
    images, pngs = embedded_pngs(to_svg(scene, dpi))
    (image,) = images
    assert [image.get(k) for k in ("x", "y", "width", "height", "preserveAspectRatio")] == [
        "10.000", "20.000", "100.000", "100.000", "none"]
    decoded = Image.open(io.BytesIO(pngs[0]))
    assert decoded.size == (expected, expected)
    assert decoded.mode == "RGBA"


def test_embedded_png_is_plain_and_exact():
    scene, rgba = image_scene(200)
    _, (png,) = embedded_pngs(to_svg(scene))
    assert png_reader.chunk_types(png) == ["IHDR", "IDAT", "IEND"]
    assert png_reader.only(png, "IHDR") == bytes.fromhex("000000c8 000000c8 08 06 00 00 00")
    assert Image.open(io.BytesIO(png)).tobytes() == rgba
    assert png_reader.filtered_rows(png) == png_reader.reference_filtering(rgba, 200, 200)


@pytest.mark.parametrize("colours", [1, 256, 257])
def test_embedded_png_leaves_palette_like_images_unfiltered(colours):
    # An image of at most 256 distinct colours (every colormapped field) is
    # stored unfiltered; one colour more and rows get the adaptive choice.
    side = 40
    index = np.arange(side * side) % colours
    rgba = np.stack([index % 256, index // 256, np.full_like(index, 100),
                     np.full_like(index, 255)], axis=-1).astype(np.uint8).tobytes()
    scene, _ = image_scene(side, rect=side, rgba=rgba)  # a pixel per point: kept as is
    _, (png,) = embedded_pngs(to_svg(scene))
    assert Image.open(io.BytesIO(png)).tobytes() == rgba
    filtered = png_reader.filtered_rows(png)
    if colours <= 256:
        row_len = side * 4
        expected = b"".join(b"\x00" + rgba[y * row_len:(y + 1) * row_len] for y in range(side))
        assert filtered == expected
    else:
        assert filtered == png_reader.reference_filtering(rgba, side, side)
        assert any(filtered[y * (side * 4 + 1)] != 0 for y in range(side))


def test_image_default_dpi_is_200_and_dpi_converts():
    scene, _ = image_scene(10)
    assert scene.to_svg() == scene.to_svg(200) == scene.to_svg(dpi=200.0)
    with pytest.raises(TypeError, match="^argument 'dpi': "):
        scene.to_svg("200")


def test_embedded_images_are_capped_at_16_megapixels():
    scene, _ = image_scene(10, rect=10_000.0)  # 27778 x 27778 pixels at 200 dpi
    _, (png,) = embedded_pngs(to_svg(scene))
    assert png_reader.size(png) == (4000, 4000)


def test_a_sliver_image_keeps_within_the_cap():
    # 1e-30 pt wide, 1e30 pt tall: the width is raised to one pixel and the
    # height is limited to the cap instead of growing beyond any buffer.
    scene = cc.Scene(10, 10)
    scene.add_image(bytes(range(16)), 2, 2, 0, 0, 1e-30, 1e30)
    _, (png,) = embedded_pngs(to_svg(scene))
    assert png_reader.size(png) == (1, 16_000_000)


@pytest.mark.parametrize("rgba, width, height", [
    (b"", 0, 0), (b"", 0, 5), (bytes(12), 2, 2), (bytes(20), 2, 2)])
def test_images_that_cannot_be_encoded_write_nothing(rgba, width, height):
    scene = cc.Scene(20, 20)
    scene.add_image(rgba, width, height, 0, 0, 10, 10)
    scene.add_path([(0, 0), (1, 1)], stroke_color=BLACK)
    document = to_svg(scene)
    assert elements(document, "image") == []
    assert len(elements(document, "path")) == 1
    scene.to_png()  # the raster backend skips it too


def test_colormapped_image_keeps_missing_data_transparent():
    lut = bytes(v for i in range(256) for v in (i, 255 - i, 0, 255))
    values = [0.0, math.nan, 1.0, 0.5]
    scene = cc.Scene(100, 100)
    scene.add_colormapped_image(values, 2, 2, 0, 1, lut, True, 0, 0, 72, 72)  # 200 x 200 px
    _, (png,) = embedded_pngs(to_svg(scene))
    image = np.asarray(Image.open(io.BytesIO(png)))
    assert image.shape == (200, 200, 4)
    # Away from the seams between the source pixels (where the box filter mixes).
    assert (image[:98, 102:] == 0).all()
    assert (image[:98, :98] == (0, 255, 0, 255)).all()
    assert (image[102:, :98] == (255, 0, 0, 255)).all()


# ---- concurrency ---------------------------------------------------------------

def test_export_releases_the_interpreter_and_holds_shared_access():
    xs = np.linspace(0, 1, 400_000)
    results = []

    def make_scene():
        results.clear()
        scene = cc.Scene(100, 100)
        scene.add_markers_xform(xs, xs, 100, 0, 100, 0, "o", 2, BLACK)
        return scene

    errors = refusals_during_export(make_scene, lambda s: results.append(s.to_svg()),
                                    lambda s: s.add_path([(0, 0), (1, 1)], stroke_color=BLACK))
    assert errors == ["Already borrowed"]
    # Paths drawn before the export began come first; the markers are whole.
    (document,) = results
    assert document.count("<use ") == xs.size
    etree.fromstring(document.encode("utf-8"))


# ---- a whole figure seen by another renderer -----------------------------------

def demo_scene():
    scene = cc.Scene(320.0, 200.0)
    scene.add_path([(0, 0), (320, 0), (320, 200), (0, 200)], fill_color=(255, 255, 255, 255),
                   close=True)
    scene.begin_group(1, 0, 0, 1, 40, 20, clip=(0.0, 0.0, 260.0, 150.0))
    xs = [i * 260.0 / 199 for i in range(200)]
    curve = [(x, 75 - 60 * math.sin(x / 30.0)) for x in xs]
    band = curve + [(x, y + 25) for x, y in reversed(curve)]
    scene.add_path(band, fill_color=(31, 119, 180, 60), close=True)
    scene.add_path(curve, stroke_color=(31, 119, 180, 255), stroke_width=2.0)
    scene.add_path([(0, 140), (260, 140)], stroke_color=(200, 50, 50, 255), dash=[6.0, 3.0])
    mx = np.linspace(0, 1, 40)
    my = 0.5 + 0.3 * np.cos(mx * 7)
    scene.add_markers_xform(mx, my, 260, 0, -150, 150, "o", 6.0, (44, 160, 44, 200),
                            BLACK, 0.5)
    scene.add_markers_xform_colored(mx, my * 0.5, 260, 0, -150, 150, "s", 5.0,
                                    [(int(255 * t), 0, int(255 * (1 - t)), 255) for t in mx])
    pixels = bytes(v for y in range(16) for x in range(16) for v in (x * 16, y * 16, 128, 255))
    scene.add_image(pixels, 16, 16, 200.0, 10.0, 50.0, 50.0)
    scene.end_group()
    scene.begin_group(0.5, 0, 0, 0.5, 200, 120, opacity=0.5)
    scene.add_path([(0, 0), (60, 0), (60, 60), (0, 60)], fill_color=(255, 127, 14, 255),
                   close=True)
    scene.add_path([(30, 30), (90, 30), (90, 90), (30, 90)], fill_color=(148, 103, 189, 255),
                   close=True)
    scene.end_group()
    scene.add_path([(40, 20), (300, 20), (300, 170), (40, 170)], stroke_color=BLACK, close=True,
                   join="miter")
    scene.add_text(40, 190, "time (s)", 10)
    scene.add_text(40, 14, "A demo figure", 12)
    return scene


def rsvg_render(document, tmp_path, dpi):
    """rsvg-convert's rendering, on white. It reads no @font-face rules, so
    its fontconfig is given the same regular face as its sans-serif."""
    conf = tmp_path / "fonts.conf"
    conf.write_text(f'<?xml version="1.0"?>\n<fontconfig><dir>{FONTS}</dir>'
                    f"<cachedir>{tmp_path / 'cache'}</cachedir><alias><family>sans-serif</family>"
                    "<prefer><family>Liberation Sans</family></prefer></alias></fontconfig>\n")
    source = tmp_path / "figure.svg"
    source.write_text(document, encoding="utf-8")
    env = dict(os.environ, FONTCONFIG_FILE=str(conf), XDG_CACHE_HOME=str(tmp_path / "cache"))
    env.pop("LD_PRELOAD", None)  # a sanitizer runtime preloaded for our module is not rsvg's
    rendered = subprocess.run(["rsvg-convert", "-d", str(dpi), "-p", str(dpi), str(source)],
                              env=env, check=True, capture_output=True).stdout
    image = Image.open(io.BytesIO(rendered)).convert("RGBA")
    page = Image.new("RGBA", image.size, (255, 255, 255, 255))
    page.alpha_composite(image)
    return np.asarray(page).astype(float)


def worst_block_difference(a, b, block=16):
    """The largest mean colour difference over block x block squares."""
    assert a.shape == b.shape
    d = np.abs(a - b)[..., :3].mean(axis=2)
    h, w = d.shape[0] // block * block, d.shape[1] // block * block
    return d[:h, :w].reshape(h // block, block, w // block, block).mean(axis=(1, 3)).max()


@pytest.mark.skipif(shutil.which("rsvg-convert") is None, reason="needs rsvg-convert")
def test_rsvg_rendering_matches_the_png_export(tmp_path):
    scene = demo_scene()
    document = to_svg(scene)
    ours = np.asarray(Image.open(io.BytesIO(scene.to_png(200.0))).convert("RGBA")).astype(float)
    assert worst_block_difference(ours, rsvg_render(document, tmp_path, 200)) < 8

    # The comparison sees a missing or misplaced element.
    without_image = re.sub(r"<image [^>]*/>\n", "", document)
    assert worst_block_difference(ours, rsvg_render(without_image, tmp_path, 200)) > 30
    moved = document.replace(
        "matrix(0.500,0.000,0.000,0.500,200.000,120.000)",
        "matrix(0.500,0.000,0.000,0.500,206.000,120.000)")
    assert moved != document
    assert worst_block_difference(ours, rsvg_render(moved, tmp_path, 200)) > 30
