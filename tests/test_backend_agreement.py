"""One scene, one picture: the PNG export, the PDF drawn by poppler and the
SVG drawn by librsvg agree pixel for pixel but for anti-aliasing.

Each scene is a list of named nodes (a group with its children is one). The
three exports are made at one dpi; our PNG is composited on white here, the
readers draw on white. What is compared is the share of pixels whose worst
channel is off by more than 64 levels: anti-aliased edges differ by less, a
node drawn by one backend and not another (or drawn differently: filled
instead of stroked, dashed instead of solid, a spike instead of a bevel)
differs by far more over many pixels. Dropping any one visible node must
break the bound, which shows the comparison can see each of them.
"""

import io
import math
import os
import subprocess
import tempfile

import numpy as np
import pytest
from PIL import Image

import _corvanth_core as cc
import pdf_tools

DPI = 144
PAGE = (240.0, 160.0)
BLACK = (0, 0, 0, 255)
# The share of pixels more than 64 levels off that anti-aliasing alone may
# leave (measured: 0.105 % with poppler, which draws one more row and column
# of an image, none with librsvg); the smallest visible node, or a miter
# drawn as a spike, is over 0.4 %.
# poppler snaps the edges of axis-aligned strokes to whole pixels (its
# stroke adjustment): at this dpi the scenes put such edges on pixel
# boundaries (whole points, widths of whole points), so that anti-aliasing
# is all that differs.
BOUND = 0.0025
FAR = 64


# ---- the nodes --------------------------------------------------------------------

def filled_shape(scene):
    scene.add_path([(10, 10), (90, 14), (70, 70), (14, 60)], fill_color=(31, 119, 180, 255),
                   stroke_color=(20, 20, 20, 255), stroke_width=3.0, close=True)


def even_odd_ring(scene):
    outer = [(110, 10), (170, 10), (170, 70), (110, 70)]
    inner = [(125, 25), (155, 25), (155, 55), (125, 55)]
    scene.add_path(outer + [outer[0]] + inner + [inner[0]], fill_color=(214, 39, 40, 255),
                   fill_rule="evenodd")


def odd_dash(scene):
    # Dashed by every reader as the list repeated: [6, 2, 2, 6, 2, 2].
    scene.add_path([(10, 90), (230, 90)], stroke_color=(44, 160, 44, 255), stroke_width=5.0,
                   dash=[6.0, 2.0, 2.0])


def dash_no_reader_follows(scene):
    # Solid everywhere (no SVG reader follows a negative entry either).
    scene.add_path([(10, 102), (230, 102)], stroke_color=(148, 103, 189, 255), stroke_width=4.0,
                   dash=[4.0, -2.0])


def sharp_miter(scene):
    # A 12-degree corner: its miter (9.6 half widths) is past the limit of 4
    # in every backend, so it is bevelled, not a spike 38 pt long.
    spread = math.tan(math.radians(6)) * 25
    scene.add_path([(175, 40 - spread), (200, 40), (175, 40 + spread)],
                   stroke_color=(140, 86, 75, 255), stroke_width=8.0, join="miter")


def coloured_plus(scene):
    xs = np.arange(8) * 14.0 + 15.0
    scene.add_markers_xform_colored(xs, [125.0] * 8, 1, 0, 1, 0, "+", 12.0,
                                    [(int(30 * i), 0, 255 - int(30 * i), 255) for i in range(8)],
                                    edge_width=3.0)


def coloured_cross(scene):
    xs = np.arange(8) * 14.0 + 15.0
    scene.add_markers_xform_colored(xs, [148.0] * 8, 1, 0, 1, 0, "x", 12.0,
                                    [(0, int(30 * i), 100, 255) for i in range(8)],
                                    edge_width=2.5)


def many_circles(scene):
    # 80 points: drawn through stamp tiles in the PNG.
    t = np.linspace(0, 1, 80)
    scene.add_markers_xform(130 + 100 * t, 140 - 20 * np.sin(t * 9), 1, 0, 1, 0, "o", 6.0,
                            (255, 127, 14, 200), BLACK, 0.8)


def coloured_squares(scene):
    scene.add_markers_xform_colored([190.0, 205.0, 220.0], [60.0] * 3, 1, 0, 1, 0, "s", 10.0,
                                    [(255, 0, 0, 255), (0, 128, 0, 100), (0, 0, 255, 255)])


def image(scene):
    # A smooth ramp: readers smooth the boundaries of enlarged image pixels
    # each their own way, which a hard checkerboard would turn into far
    # differences.
    rgba = bytes(v for y in range(16) for x in range(16) for v in (x * 16, y * 16, 128, 255))
    scene.add_image(rgba, 16, 16, 180.0, 100.0, 40.0, 40.0)


def clipped_group(scene):
    scene.begin_group(1.5, 0, 0, 1.5, 120, 75, clip=(0.0, 0.0, 30.0, 12.0), opacity=0.6)
    scene.add_path([(-5, -5), (40, -5), (40, 20), (-5, 20)], fill_color=(23, 190, 207, 255),
                   close=True)
    scene.end_group()


def transformed_group(scene):
    c, s = math.cos(0.4), math.sin(0.4)
    scene.begin_group(c, s, -s, c, 30, 20)
    scene.add_path([(0, 0), (40, 0), (40, 16), (0, 16)], fill_color=(188, 189, 34, 255),
                   close=True)
    scene.end_group()


# Nodes every backend draws nothing for: in the comparison they must stay
# invisible in all three.
def zero_width_stroke(scene):
    scene.add_path([(5, 80), (235, 80)], stroke_color=BLACK, stroke_width=0.0)


def hidden_group(scene):
    scene.begin_group(1, 0, 0, 1, 0, 0, opacity=-0.5)
    scene.add_path([(0, 0), (240, 0), (240, 160), (0, 160)], fill_color=BLACK, close=True)
    scene.end_group()


def non_finite_path(scene):
    scene.add_path([(5, 5), (235, 155), (math.nan, 40), (5, 155)], stroke_color=BLACK,
                   stroke_width=3.0)


def open_shape_fill(scene):
    # A coloured "+" with an edge colour is stroked in it; no reader fills it.
    scene.add_markers_xform_colored([200.0], [40.0], 1, 0, 1, 0, "+", 20.0, [(255, 0, 0, 255)],
                                    edge_color=(0, 0, 0, 0))


def zero_area_fill(scene):
    # A fill of a lone segment and of a path doubling back on itself: some
    # readers paint such fills as hairlines.
    scene.add_path([(5, 152), (235, 8)], fill_color=BLACK)
    scene.add_path([(5, 76), (235, 76), (120, 76)], fill_color=BLACK, close=True)


VISIBLE = [filled_shape, even_odd_ring, odd_dash, dash_no_reader_follows, sharp_miter,
           coloured_plus, coloured_cross, many_circles, coloured_squares, image, clipped_group,
           transformed_group]
INVISIBLE = [zero_width_stroke, hidden_group, non_finite_path, open_shape_fill, zero_area_fill]


def build(nodes):
    scene = cc.Scene(*PAGE)
    for add in nodes:
        add(scene)
    return scene


# ---- the pictures -----------------------------------------------------------------

def ours(scene):
    """Our PNG (transparent page) composited on white, as float RGB."""
    rgba = np.asarray(Image.open(io.BytesIO(scene.to_png(DPI, True))).convert("RGBA"))
    rgba = rgba.astype(float)
    alpha = rgba[..., 3:] / 255.0
    return rgba[..., :3] * alpha + 255.0 * (1.0 - alpha)


def rsvg(scene):
    """librsvg's drawing of the SVG export at the dpi, on white."""
    env = dict(os.environ)
    env.pop("LD_PRELOAD", None)
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "figure.svg")
        with open(path, "w", encoding="utf-8") as f:
            f.write(scene.to_svg(DPI))
        done = subprocess.run(["rsvg-convert", "-d", str(DPI), "-p", str(DPI), "-b", "white",
                               path], capture_output=True, env=env)
    assert done.returncode == 0 and done.stderr == b"", done.stderr
    return np.asarray(Image.open(io.BytesIO(done.stdout)).convert("RGB")).astype(float)


def poppler(scene):
    return pdf_tools.render(scene.to_pdf(dpi=DPI), DPI)


READERS = {"pdftoppm": poppler, "rsvg-convert": rsvg}


def far_share(a, b):
    """The share of pixels whose worst channel differs by more than FAR."""
    assert abs(a.shape[0] - b.shape[0]) <= 1 and abs(a.shape[1] - b.shape[1]) <= 1
    h, w = min(a.shape[0], b.shape[0]), min(a.shape[1], b.shape[1])
    return float((np.abs(a[:h, :w] - b[:h, :w]).max(axis=2) > FAR).mean())


# ---- the checks -------------------------------------------------------------------

@pytest.mark.parametrize("reader", sorted(READERS))
def test_every_node_kind_looks_the_same_in_each_reader(reader):
    scene = build(VISIBLE + INVISIBLE)
    assert far_share(ours(scene), READERS[reader](scene)) < BOUND


@pytest.mark.parametrize("reader", sorted(READERS))
@pytest.mark.parametrize("add", INVISIBLE, ids=lambda f: f.__name__)
def test_nodes_that_draw_nothing_draw_nothing_in_each_reader(reader, add):
    # Alone on the page, so that any mark at all would show.
    scene = build([add])
    assert (ours(scene) == 255).all()
    assert far_share(np.full_like(ours(scene), 255.0), READERS[reader](scene)) == 0.0


@pytest.mark.parametrize("reader", sorted(READERS))
@pytest.mark.parametrize("dropped", VISIBLE, ids=lambda f: f.__name__)
def test_the_comparison_sees_any_one_node_dropped(reader, dropped):
    whole = ours(build(VISIBLE))
    without = build([add for add in VISIBLE if add is not dropped])
    assert far_share(whole, READERS[reader](without)) > BOUND
