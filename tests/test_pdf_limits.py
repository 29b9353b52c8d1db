"""Scene.to_pdf with numbers beyond what PDF readers take: every document
for finite input passes qpdf's check and opens in pdftoppm, MuPDF,
Ghostscript and pypdf (strict) without a message; no integer leaves the
32-bit range and no real exceeds the writer's bound."""

import re

import pytest

import _corvanth_core as cc
import pdf_tools

BLACK = (0, 0, 0, 255)
RED = (255, 0, 0, 255)
LARGEST_REAL = 1e9          # the writer's bound on any number
LARGEST_PAGE_SIDE = 200000  # and on a page side, in points
HUGE = [1e19, 3.4e38]       # past 64-bit integers; near the largest 32-bit float


def page(width=100, height=100):
    return cc.Scene(width, height)


def text_at(x, y, size):
    scene = page()
    scene.add_text(x, y, "xy", size)
    return scene


def path(points, **style):
    scene = page()
    scene.add_path(points, **style)
    return scene


def clipped(**clip):
    scene = page()
    scene.begin_group(1, 0, 0, 1, 0, 0, **clip)
    scene.add_path([(0, 0), (50, 50), (0, 50)], fill_color=RED)
    scene.end_group()
    return scene


def transformed(a, b, c, d, e, f):
    scene = page()
    scene.begin_group(a, b, c, d, e, f)
    scene.add_path([(0, 0), (1, 1), (0, 1)], fill_color=RED, stroke_color=BLACK)
    scene.add_text(0, 1, "x", 1)
    scene.end_group()
    return scene


def markers(diameter=5.0, edge_width=1.0, ax=1.0, coloured=False):
    scene = page()
    args = ([10.0, 20.0], [30.0, 40.0], ax, 0.0, 1.0, 0.0, "o", diameter)
    if coloured:
        scene.add_markers_xform_colored(*args, [RED, BLACK], edge_color=BLACK,
                                        edge_width=edge_width)
    else:
        scene.add_markers_xform(*args, RED, edge_color=BLACK, edge_width=edge_width)
    return scene


def opacity_group(e):
    scene = page()
    scene.begin_group(1e-30, 0, 0, 1e-30, e, 0, opacity=0.5)
    scene.add_path([(0, 0), (1e30, 1e30), (0, 1e30)], fill_color=RED)
    scene.end_group()
    return scene


CASES = {
    "page width": lambda v: cc.Scene(v, 10),
    "page both sides": lambda v: cc.Scene(v, v),
    "font size": lambda v: text_at(20, 60, v),
    "text x": lambda v: text_at(v, 60, 12),
    "text y": lambda v: text_at(20, -v, 12),
    "path point": lambda v: path([(0, 0), (v, v), (-v, 10)], fill_color=RED,
                                 stroke_color=BLACK),
    "stroke width": lambda v: path([(0, 0), (50, 50)], stroke_color=BLACK, stroke_width=v),
    "dash": lambda v: path([(0, 0), (50, 50)], stroke_color=BLACK, dash=[v, v]),
    "dash gap": lambda v: path([(0, 0), (50, 50)], stroke_color=BLACK, dash=[1, v]),
    "clip rectangle": lambda v: clipped(clip=(-v, -v, v, v)),
    "clip radius": lambda v: clipped(clip_circle=(10, 10, v)),
    "clip centre": lambda v: clipped(clip_circle=(v, 10, 5)),
    "transform scale": lambda v: transformed(v, 0, 0, v, 0, 0),
    "transform shift": lambda v: transformed(1, 0, 0, 1, v, -v),
    "transform shear": lambda v: transformed(1, v, -v, 1, 0, 0),
    "marker diameter": lambda v: markers(diameter=v),
    "coloured marker diameter": lambda v: markers(diameter=v, coloured=True),
    "marker edge width": lambda v: markers(edge_width=v),
    "marker position": lambda v: markers(ax=v),
    "group box under a tiny scale": lambda v: opacity_group(v),
}


def numbers(data):
    """Every number token of the document's objects and decoded streams."""
    reader = pdf_tools.read(data)
    chunks = [data.decode("latin-1")]
    for number in range(1, len(reader.xref_objStm) + reader.trailer["/Size"]):
        try:
            obj = reader.get_object(number)
        except Exception:
            continue
        if hasattr(obj, "get_data"):
            chunks.append(obj.get_data().decode("latin-1"))
    found = []
    for chunk in chunks:
        # Hex strings and binary streams hold no number tokens.
        chunk = re.sub(r"<[0-9A-Fa-f\s]*>", " ", chunk)
        found += re.findall(r"(?<![\w.#/+-])[+-]?(?:\d+\.?\d*|\.\d+)(?![\w.])", chunk)
    return found


@pytest.mark.parametrize("value", HUGE)
@pytest.mark.parametrize("case", sorted(CASES))
def test_huge_numbers_stay_within_what_readers_take(case, value):
    data = CASES[case](value).to_pdf()
    pdf_tools.check(data, dpi=1)
    for token in numbers(data):
        if "." in token:
            assert abs(float(token)) <= LARGEST_REAL, token
        else:
            assert -2**31 <= int(token) < 2**31, token


@pytest.mark.parametrize("width, height, box", [
    (1e19, 10, [LARGEST_PAGE_SIDE, 10]),
    (3.4e38, 3.4e38, [LARGEST_PAGE_SIDE, LARGEST_PAGE_SIDE]),
    (150000, 0.5, [150000, 0.5]),  # sizes below the bound are kept exactly
])
def test_page_sides_are_cut_to_what_every_reader_opens(width, height, box):
    reader = pdf_tools.check(cc.Scene(width, height).to_pdf(), dpi=1)
    assert [float(v) for v in reader.pages[0].mediabox] == [0, 0, *box]


def test_a_line_far_off_the_page_keeps_its_direction_on_it():
    # Coordinates up to the bound are written as given: a steep line whose
    # far end lies a million points away still crosses the page where it should.
    scene = cc.Scene(100, 100)
    scene.add_path([(0, 0), (1e6, 2e6)], stroke_color=BLACK, stroke_width=4)
    data = scene.to_pdf()
    pdf_tools.check(data)
    pixels = pdf_tools.render(data, 72)
    assert pixels[80, 40].max() < 128  # on the line y = 2x
    assert pixels[40, 40].min() > 200  # off it (the diagonal a clamped end would give)
