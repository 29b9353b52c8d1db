"""Text that mixes right-to-left scripts with numbers and Latin words: the
order every backend and reader (our PNG; the PDF in poppler and MuPDF; the
SVG in Chromium, librsvg and Inkscape) draws it in, against an independent bidi
implementation (python-bidi, over the Rust unicode-bidi crate); what
measure_text reports; the text the SVG and the PDF carry. The module's own
level rules are checked line by line against Unicode's conformance file in
the C++ tests."""

import io
import json
import os
import pathlib
import re
import subprocess
import sys
import unicodedata

import numpy as np
import pytest
from bidi import get_base_level, get_display
from PIL import Image
from lxml import etree

import _corvanth_core as cc
import pdf_tools
import svg_readers

SIZE = 20
ROW = 40
DPI = 144
WIDTH = 420

LABELS = [
    "שנה 2024 ab",                   # Hebrew, a year, a Latin word
    "abc שלום 123",                   # a Hebrew word inside a left-to-right line
    "مرحبا 123 world",               # Arabic, a number, a Latin word
    "מחיר: 1,234.50 ₪ (כולל)",       # a grouped decimal number, brackets, a currency sign
    "2024 היא שנה",                  # starts with digits
    "!שלום, עולם?",                  # neutral punctuation at either end
    "שָׁלוֹם עֲלֵיכֶם",                    # combining marks (points)
    "لا إله إلا الله",               # lam-alef ligatures
    "سال ۱۴۰۲: (x + y)",             # Persian digits, a Latin formula in brackets
    "قيمة [أ] = ٣٫١٤",                # Arabic-Indic digits and a decimal separator
    "a \u2067שלום 1\u2069 b",         # an isolate: the number stays in the Hebrew
    "\u202eabc\u202c def",            # an override reverses Latin letters
    "\u200f12 abc",                   # a mark sets the paragraph's direction
]


# ---- the expected order, from python-bidi ------------------------------------------

def expected_levels(text):
    """Each character's level after rule L1 by python-bidi (its debug dump
    gives levels per UTF-8 byte)."""
    dump = get_display(text, debug=True)
    block = re.search(r"levels: \[(.*?)\],\n    paragraphs", dump, re.S).group(1)
    per_byte = [int(v) for v in re.findall(r"Level\(\s*(\d+),?\s*\)", block)]
    levels, offset = [], 0
    for c in text:
        levels.append(per_byte[offset])
        offset += len(c.encode())
    paragraph = get_base_level(text)
    for i in reversed(range(len(text))):  # trailing white space: the paragraph level
        if not (text[i].isspace() or is_bidi_control(text[i])):
            break
        levels[i] = paragraph
    return levels


def is_bidi_control(c):
    return c in "\u061c\u200e\u200f" or "\u202a" <= c <= "\u202e" or "\u2066" <= c <= "\u2069"


def visual_pieces(text):
    """The label as stretches of one level (direction controls left out),
    from left to right: (characters in logical order, right to left)."""
    levels = expected_levels(text)
    pieces = []
    for c, level in zip(text, levels):
        if is_bidi_control(c):
            continue
        if pieces and pieces[-1][1] == level:
            pieces[-1][0] += c
        else:
            pieces.append([c, level])
    order = list(range(len(pieces)))
    if pieces:
        top = max(level for _, level in pieces)
        lowest_odd = min(level for _, level in pieces) | 1
        for level in range(top, lowest_odd - 1, -1):  # rule L2
            i = 0
            while i < len(order):
                if pieces[order[i]][1] < level:
                    i += 1
                    continue
                end = i
                while end < len(order) and pieces[order[end]][1] >= level:
                    end += 1
                order[i:end] = order[i:end][::-1]
                i = end
    return [(pieces[k][0], pieces[k][1] % 2 == 1) for k in order]


def forced(piece, right_to_left):
    """A piece wrapped in an override of its direction, so the module lays
    it out in that direction whatever it holds."""
    return ("\u202e" if right_to_left else "\u202d") + piece + "\u202c"


# ---- the scenes ----------------------------------------------------------------------

def whole_scene(labels):
    scene = cc.Scene(WIDTH, ROW * len(labels) + 10)
    for row, label in enumerate(labels):
        scene.add_text(10, ROW * (row + 1), label, SIZE)
    return scene


def reference_scene(labels, reorder=True):
    """Each label drawn piece by piece in python-bidi's visual order (or,
    with reorder=False, in logical order, as a wrong layout to prove that
    the comparison sees one)."""
    scene = cc.Scene(WIDTH, ROW * len(labels) + 10)
    for row, label in enumerate(labels):
        pieces = visual_pieces(label)
        if not reorder:
            pieces = sorted(pieces, key=lambda p: label.find(p[0]))
        x = 10.0
        for piece, right_to_left in pieces:
            text = forced(piece, right_to_left)
            scene.add_text(x, ROW * (row + 1), text, SIZE)
            x += scene.measure_text(text, SIZE)
    return scene


DRAWINGS = {
    "png": lambda scene, tmp: ours(scene),
    "pdftoppm": lambda scene, tmp: pdf_tools.render(scene.to_pdf(), DPI),
    "mutool": lambda scene, tmp: pdf_tools.render_mupdf(scene.to_pdf(), DPI),
    "chromium": lambda scene, tmp: svg_readers.chromium(scene.to_svg(DPI), DPI, tmp),
    "rsvg-convert": lambda scene, tmp: svg_readers.rsvg(scene.to_svg(DPI), DPI, tmp),
}


def row_differences(a, b, block=16):
    """Per label row, the largest mean difference over block x block pixel
    squares (8 pt at 144 dpi; 0 to 255). Readers differ in hinting and
    gamma (measured: up to 41 for pdftoppm, 26 for Chromium, 11 for MuPDF,
    1 for librsvg and Inkscape against our PNG); a word out of place
    differs by over 90."""
    assert a.shape == b.shape
    d = np.abs(a - b).mean(axis=2)
    scale = DPI / 72
    rows = []
    for row in range(len(LABELS)):
        top, bottom = round((ROW * row + 12) * scale), round((ROW * (row + 1) + 10) * scale)
        band = d[top:bottom]
        h, w = band.shape[0] // block * block, band.shape[1] // block * block
        rows.append(band[:h, :w].reshape(h // block, block, w // block, block).mean(axis=(1, 3)).max())
    return rows


# The suite's own process sees no host fonts; these scenes need a face
# with Arabic, so they are drawn in a child whose fontconfig lists the
# host's DejaVu Sans (Debian's fonts-dejavu-core), first of the fallback
# families. The child writes every export and the measurements.
DEJAVU = "/usr/share/fonts/truetype/dejavu"


def export_all(directory):
    """(In the child.) Every scene in every format, and measure_text of each
    label, into directory."""
    directory = pathlib.Path(directory)
    scenes = {"whole": whole_scene(LABELS), "reference": reference_scene(LABELS),
              "logical": reference_scene(LABELS, reorder=False)}
    for name, scene in scenes.items():
        (directory / f"{name}.png").write_bytes(scene.to_png(DPI, True))
        (directory / f"{name}.pdf").write_bytes(scene.to_pdf())
        (directory / f"{name}.svg").write_text(scene.to_svg(DPI), encoding="utf-8")
    widths = [scenes["whole"].measure_text(label, SIZE) for label in LABELS]
    (directory / "widths.json").write_text(json.dumps(widths))


@pytest.fixture(scope="module")
def exports(tmp_path_factory):
    directory = tmp_path_factory.mktemp("exports")
    conf = directory / "fonts.conf"
    conf.write_text(f'<?xml version="1.0"?>\n<fontconfig><dir>{DEJAVU}</dir></fontconfig>\n')
    code = ("import sys; sys.path.insert(0, sys.argv[1]); import test_bidi_text; "
            "test_bidi_text.export_all(sys.argv[2])")
    env = dict(os.environ, FONTCONFIG_FILE=str(conf))
    done = subprocess.run([sys.executable, "-c", code, str(pathlib.Path(__file__).parent),
                           str(directory)], env=env, capture_output=True, text=True, timeout=300)
    assert done.returncode == 0, done.stderr
    return directory


def on_white(png):
    rgba = Image.open(io.BytesIO(png)).convert("RGBA")
    page = Image.new("RGBA", rgba.size, (255, 255, 255, 255))
    page.alpha_composite(rgba)
    return np.asarray(page.convert("RGB")).astype(float)


DRAWINGS = {
    "png": lambda d, name, tmp: on_white((d / f"{name}.png").read_bytes()),
    "pdftoppm": lambda d, name, tmp: pdf_tools.render((d / f"{name}.pdf").read_bytes(), DPI),
    "mutool": lambda d, name, tmp: pdf_tools.render_mupdf((d / f"{name}.pdf").read_bytes(), DPI),
    "chromium": lambda d, name, tmp: svg_readers.chromium((d / f"{name}.svg").read_text(), DPI, tmp),
    "rsvg-convert": lambda d, name, tmp: svg_readers.rsvg((d / f"{name}.svg").read_text(), DPI, tmp),
    "inkscape": lambda d, name, tmp: svg_readers.inkscape((d / f"{name}.svg").read_text(), DPI, tmp),
}


@pytest.fixture(scope="module")
def pictures(exports, tmp_path_factory):
    """Every reader's drawing of the whole labels and of the reference."""
    tmp = tmp_path_factory.mktemp("readers")
    return {name: (draw(exports, "whole", tmp), draw(exports, "reference", tmp))
            for name, draw in DRAWINGS.items()}


def test_the_labels_need_both_directions_and_a_fallback_face(exports):
    # The table exercises what it says: every label has a right-to-left
    # stretch, and the Arabic ones are drawn in DejaVu Sans, a fallback face.
    for label in LABELS:
        assert any(right_to_left for _, right_to_left in visual_pieces(label)) or \
            label.startswith("\u200f"), label
    assert get_base_level("\u200f12 abc") == 1
    names = [str(font["/BaseFont"]).split("+")[1]
             for font, *_ in pdf_tools.fonts(pdf_tools.read((exports / "whole.pdf").read_bytes()))]
    assert names == ["LiberationSans", "DejaVuSans"]


@pytest.mark.parametrize("drawing", list(DRAWINGS))
def test_labels_draw_in_the_independent_visual_order(pictures, drawing):
    whole, reference = pictures[drawing]
    differences = row_differences(whole, reference)
    assert max(differences) < 20, dict(zip(LABELS, differences))


def test_the_comparison_sees_a_label_left_in_logical_order(exports, pictures):
    wrong = on_white((exports / "logical.png").read_bytes())
    whole, _ = pictures["png"]
    differences = dict(zip(LABELS, row_differences(whole, wrong)))
    # Every label whose pieces change places fails the bound.
    for label in LABELS:
        pieces = visual_pieces(label)
        logical = sorted(pieces, key=lambda p: label.find(p[0]))
        if pieces != logical:
            assert differences[label] > 80, label


@pytest.mark.parametrize("reader", ["pdftoppm", "mutool", "chromium", "rsvg-convert", "inkscape"])
def test_every_reader_draws_what_the_png_draws(pictures, reader):
    png, _ = pictures["png"]
    drawn, _ = pictures[reader]
    differences = row_differences(png, drawn)
    assert max(differences) < 60, dict(zip(LABELS, differences))


# ---- what measure_text reports ---------------------------------------------------------

def drawn_extents(pdf):
    """Per line of the document, the distance from the left end of its first
    word to the right end of its last, as poppler places the glyphs (by
    their advances, not their ink)."""
    result, produced = pdf_tools._run(["pdftotext", "-bbox"], pdf)
    assert result.returncode == 0, result.stderr
    words = etree.fromstring(produced[0], etree.HTMLParser()).iter("word")
    lines = {}
    for word in words:
        key = round(float(word.get("ymax")))
        x0, x1 = float(word.get("xmin")), float(word.get("xmax"))
        low, high = lines.get(key, (x0, x1))
        lines[key] = (min(low, x0), max(high, x1))
    return [high - low for _, (low, high) in sorted(lines.items())]


def test_measure_text_is_the_drawn_advance(exports):
    widths = json.loads((exports / "widths.json").read_text())
    measured = dict(zip(LABELS, widths))
    extents = drawn_extents((exports / "whole.pdf").read_bytes())
    assert len(extents) == len(LABELS)
    for label, extent in zip(LABELS, extents):
        if any(c.isspace() or is_bidi_control(c) for c in (label[0], label[-1])):
            # poppler leaves white space at either end out of its words, and
            # counts a direction control as wide as the glyph that hides it.
            continue
        assert measured[label] == pytest.approx(extent, abs=0.05), label
    # The Arabic labels are drawn in DejaVu Sans, a fallback face: the body
    # face alone would have measured them as rows of .notdef boxes.
    scene = cc.Scene(100, 100)
    assert abs(scene.measure_text("مرحبا 123 world", SIZE) - measured["مرحبا 123 world"]) > 5


# ---- the text the documents carry ------------------------------------------------------

def test_svg_keeps_every_character_as_real_text_in_logical_order(exports):
    root = etree.fromstring((exports / "whole.svg").read_bytes())
    texts = root.findall(".//{http://www.w3.org/2000/svg}text")
    content = "".join(c for t in texts for c in t.text or "" if not is_bidi_control(c))
    written = "".join(c for label in LABELS for c in label if not is_bidi_control(c))
    assert sorted(content) == sorted(written)
    # A right-to-left run is one element, in logical order, with its
    # direction stated and the viewer's own bidi overridden, by attributes
    # and by an override around the characters.
    hebrew = [t for t in texts if t.text == "\u202eשלום \u202c"][0]
    assert hebrew.get("direction") == "rtl" and hebrew.get("unicode-bidi") == "bidi-override"
    assert hebrew.get("text-anchor") == "middle" and " " not in hebrew.get("x")
    # Left-to-right runs of one glyph per character keep a position each.
    (latin,) = [t for t in texts if t.text == "world"]
    assert len(latin.get("x").split()) == 5 and latin.get("direction") is None


# Glyphs stand in visual order in the PDF, each extracting as its own
# letters; every reader then applies a bidi pass of its own. pypdf keeps the
# visual order of the words and reverses the letters of each right-to-left
# stretch (the line reads as it is seen); MuPDF keeps the visual order of
# every glyph (right-to-left words come out backwards); pdftotext reorders
# by its own rules and marks the stretches with embedding controls.
@pytest.mark.parametrize("label, poppler, mupdf, pypdf", [
    ("שנה 2024 ab", "\u202b הנש\u202aab 2024\u202c\u202c", "ab 2024 הנש", "ab 2024 שנה"),
    ("abc שלום 123", "\u202b םולש\u202aabc 123\u202c\u202c", "abc 123 םולש", "abc 123 שלום"),
    ("مرحبا 123 world", "world 123\u202b ابحرم\u202c", "world 123 ابحرم", "world 123 مرحبا"),
    ("لا إله", "\u202bال إله\u202c", "هلإ لا", "لا إله"),
])
def test_pdf_text_extraction_of_mixed_lines(label, poppler, mupdf, pypdf):
    code = f"""
import sys, _corvanth_core as cc
scene = cc.Scene(300, 40)
scene.add_text(10, 25, {label!r}, 12)
sys.stdout.buffer.write(scene.to_pdf())
"""
    conf = pathlib.Path(os.environ["FONTCONFIG_FILE"]).parent / "dejavu.conf"
    conf.write_text(f'<?xml version="1.0"?>\n<fontconfig><dir>{DEJAVU}</dir></fontconfig>\n')
    done = subprocess.run([sys.executable, "-c", code], capture_output=True, timeout=60,
                          env=dict(os.environ, FONTCONFIG_FILE=str(conf)))
    assert done.returncode == 0, done.stderr
    pdf_tools.check(done.stdout)
    assert pdf_tools.all_texts(done.stdout) == {"pdftotext": poppler, "mutool": mupdf, "pypdf": pypdf}


# ---- hostile labels --------------------------------------------------------------------

def test_a_megabyte_of_alternating_directions_lays_out_in_linear_time():
    """Scripts and directions change every few characters, with embeddings,
    isolates, overrides and marks, unmatched and nested past the depth
    limit. Bounded by wall clock in a child (measured: about 0.3 us a byte)."""
    code = """
import time, _corvanth_core as cc
scene = cc.Scene(100, 100)
units = ["ab \\u05e9\\u05c1 12 ", "\\u0645\\u0631 1 x ", "a\\u202b\\u05d1\\u202c1\\u2067c\\u2069 ",
         "\\u202e" * 130 + "q" + "\\u202c" * 140 + "\\u2066\\u200f", "(\\u05d0[1)] "]
for unit in units:
    timings = []
    for size in (100_000, 1_000_000):
        label = unit * (size // len(unit.encode()))
        start = time.perf_counter()
        width = scene.measure_text(label, 10)
        scene.add_text(0, 50, label, 10)
        timings.append((time.perf_counter() - start) / len(label))
        assert width > 0
    assert timings[1] < 4 * timings[0] + 1e-6, (unit, timings)
print("ok")
"""
    done = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, done.stderr
    assert done.stdout.strip() == "ok"


@pytest.mark.parametrize("label", [
    "\u202b" * 200 + "abc",                 # embeddings past the depth limit, never closed
    "\u202c\u2069\u202c abc",               # terminators with nothing to close
    "\u2067" * 130 + "\u05d0" + "\u2069" * 2,
    "\u200f", "\u202e", "\u2066\u2069",      # controls alone
])
def test_direction_controls_draw_nothing(label):
    scene = cc.Scene(200, 40)
    scene.add_text(10, 25, label, 12)
    plain = cc.Scene(200, 40)
    visible = "".join(c for c in label if not is_bidi_control(c))
    # What is left draws as the visible characters in the order the
    # controls give them; controls alone draw nothing at all.
    if not visible:
        assert not (np.asarray(Image.open(io.BytesIO(scene.to_png(72.0, True))))[..., 3] > 0).any()
        assert scene.measure_text(label, 12) == 0
    else:
        plain.add_text(10, 25, visible, 12)
        assert scene.to_png(72.0) == plain.to_png(72.0)
        assert scene.measure_text(label, 12) == pytest.approx(plain.measure_text(visible, 12))
    assert scene.missing_glyphs(label) == []


@pytest.mark.parametrize("segment", [" שנה 2024 ab", " abc (שלום) 12", " 2024 היא"])
def test_plain_segments_of_math_labels_are_laid_out_in_both_directions(segment):
    # Math and text segments stand left to right; inside a text segment the
    # runs take their visual order as add_text gives it.
    label = "$x^2$" + segment
    whole = cc.Scene(300, 40)
    whole.add_math(10, 25, label, 16)
    parts = cc.Scene(300, 40)
    parts.add_math(10, 25, "$x^2$", 16)
    width, _, _ = parts.measure_math("$x^2$", 16)
    parts.add_text(10 + width, 25, segment, 16)
    assert any(right_to_left for _, right_to_left in visual_pieces(segment))
    assert np.abs(ours_png(whole) - ours_png(parts)).max() <= 8
    assert whole.measure_math(label, 16)[0] == pytest.approx(width + parts.measure_text(segment, 16))


def ours_png(scene):
    return on_white(scene.to_png(DPI, True))
