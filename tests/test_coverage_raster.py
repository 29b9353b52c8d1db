"""Coverage of fills and strokes against an independent reference: each pixel
sampled 16 x 16 times with a point-in-polygon (winding number) or a distance
test written here with numpy.

Scenes render at 72 dpi on a transparent page in opaque black, so one point
is one pixel and each pixel's alpha is its coverage."""

import math

import numpy as np
import pytest

import _corvanth_core as cc
from pixel_helpers import pixels

BLACK = (0, 0, 0, 255)
SAMPLES = 16


def sample_grid(width, height):
    offsets = (np.arange(SAMPLES) + 0.5) / SAMPLES
    xs = (np.arange(width)[:, None] + offsets[None, :]).ravel()
    ys = (np.arange(height)[:, None] + offsets[None, :]).ravel()
    return np.meshgrid(xs, ys)


def to_pixels(inside, width, height):
    """Mean of each pixel's 16 x 16 samples, as 0..255."""
    blocks = inside.reshape(height, SAMPLES, width, SAMPLES).astype(float)
    return blocks.mean(axis=(1, 3)) * 255


def winding(points, px, py):
    """Winding number of the closed polygon at every sample."""
    w = np.zeros(px.shape, int)
    pts = np.asarray(points, float)
    for (x0, y0), (x1, y1) in zip(pts, np.roll(pts, -1, axis=0)):
        if y0 == y1:
            continue
        side = (x1 - x0) * (py - y0) - (px - x0) * (y1 - y0)
        up = (y0 <= py) & (py < y1)
        down = (y1 <= py) & (py < y0)
        w += np.where(up & (side > 0), 1, 0) - np.where(down & (side < 0), 1, 0)
    return w


def reference_fill(points, rule, width, height):
    px, py = sample_grid(width, height)
    w = winding(points, px, py)
    inside = (w != 0) if rule == "nonzero" else (w % 2 == 1)
    return to_pixels(inside, width, height)


def segment_distance(px, py, a, b):
    (ax, ay), (bx, by) = a, b
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy
    t = np.clip(((px - ax) * dx + (py - ay) * dy) / length2, 0, 1) if length2 else 0
    return np.hypot(px - (ax + t * dx), py - (ay + t * dy))


def reference_round_stroke(points, width, size):
    """Round caps and joins: every sample within width / 2 of the polyline."""
    px, py = sample_grid(*size)
    inside = np.zeros(px.shape, bool)
    for a, b in zip(points, points[1:]):
        inside |= segment_distance(px, py, a, b) <= width / 2
    return to_pixels(inside, *size)


def alpha_of_fill(points, rule, size):
    scene = cc.Scene(*size)
    scene.add_path(points, fill_color=BLACK, close=True, fill_rule=rule)
    return pixels(scene, transparent=True)[:, :, 3].astype(float)


def random_polygon(seed, n, size):
    rng = np.random.default_rng(seed)
    return [tuple(p) for p in rng.uniform(4, size - 4, (n, 2))]


def star(cx, cy, r, points=5, step=2):
    return [(cx + r * math.sin(2 * math.pi * k * step / points),
             cy - r * math.cos(2 * math.pi * k * step / points)) for k in range(points)]


def crossings(points):
    """Number of proper crossings between the polygon's edges."""
    edges = list(zip(points, points[1:] + points[:1]))
    count = 0
    for i in range(len(edges)):
        for j in range(i + 1, len(edges)):
            (a, b), (c, d) = edges[i], edges[j]
            def orient(p, q, r):
                return (q[0] - p[0]) * (r[1] - p[1]) - (q[1] - p[1]) * (r[0] - p[0])
            if (orient(a, b, c) * orient(a, b, d) < 0) and (orient(c, d, a) * orient(c, d, b) < 0):
                count += 1
    return count


# ---- fills ----------------------------------------------------------------------

FILL_CASES = {
    "triangle": [(5.3, 6.1), (50.7, 12.2), (20.25, 55.9)],
    "random 7": random_polygon(1, 7, 64),
    "random 12": random_polygon(2, 12, 64),
    "star": star(32, 32, 27),
    "seven-point star": star(32.3, 31.7, 28, 7, 3),
    "square traced twice": [(10, 10), (50, 10), (50, 50), (10, 50)] * 2,
}


@pytest.mark.parametrize("rule", ["nonzero", "evenodd"])
@pytest.mark.parametrize("name", sorted(FILL_CASES))
def test_fill_coverage_matches_supersampling(name, rule):
    points = FILL_CASES[name]
    got = alpha_of_fill(points, rule, (64, 64))
    want = reference_fill(points, rule, 64, 64)
    difference = np.abs(got - want)
    assert (got > 0).any() == (want > 0).any()
    assert difference.mean() < 1.0
    # Coverage is exact area where one edge, or edges of one winding change,
    # pass a pixel; the reference's sample rows put an edge up to 1/32 px
    # off (8 levels). Only pixels holding a crossing of edges, where the
    # winding numbers of the parts are summed before the rule applies, may
    # differ more.
    assert (difference > 10).sum() <= 4 * crossings(points)


def test_fill_rules_differ_only_where_winding_exceeds_one():
    points = star(32, 32, 27)
    nonzero = alpha_of_fill(points, "nonzero", (64, 64))
    evenodd = alpha_of_fill(points, "evenodd", (64, 64))
    assert nonzero[32, 32] == 255 and evenodd[32, 32] == 0  # the pentagon winds twice
    assert nonzero[8, 32] == evenodd[8, 32] == 255          # a point winds once


@pytest.mark.parametrize("scale", [1e-2, 0.3])
def test_tiny_polygons_cover_their_area(scale):
    # A triangle far smaller than a pixel still adds its area to its pixel.
    tri = [(10.2, 10.1), (10.2 + 2 * scale, 10.1), (10.2, 10.1 + 3 * scale)]
    got = alpha_of_fill(tri, "nonzero", (20, 20))
    area = 3 * scale * scale
    assert abs(got.sum() - area * 255) <= 1.0 + area * 255 * 0.02


@pytest.mark.parametrize("far", [2.0 ** 20, 2.0 ** 30, 2.0 ** 60])
def test_huge_coordinates_keep_the_visible_edge(far):
    # A huge triangle whose long edge crosses the page on the line y = x / 4
    # (its corners are powers of two, exact in the path's 32-bit floats);
    # everything below that line is covered, nothing wraps.
    points = [(-far, -far / 4), (far, far / 4), (-far, far)]
    got = alpha_of_fill(points, "nonzero", (64, 64))
    px, py = sample_grid(64, 64)
    want = to_pixels(py >= px / 4, 64, 64)
    assert np.abs(got - want).max() <= 9
    assert np.abs(got - want).mean() < 1.0


@pytest.mark.parametrize("extra", [
    "repeated points", "zero-length back-and-forth", "collinear detour",
])
def test_degenerate_segments_change_nothing(extra):
    base = [(8.5, 6.0), (55.0, 14.25), (40.0, 50.5), (12.0, 44.0)]
    if extra == "repeated points":
        points = [base[0], base[0], base[1], base[1], base[1], base[2], base[3], base[3]]
    elif extra == "zero-length back-and-forth":
        points = [base[0], base[1], (60.0, 15.0), base[1], base[2], base[3]]
    else:
        mid = ((base[2][0] + base[3][0]) / 2, (base[2][1] + base[3][1]) / 2)
        points = [base[0], base[1], base[2], mid, base[2], mid, base[3]]
    got = alpha_of_fill(points, "nonzero", (64, 64))
    plain = alpha_of_fill(base, "nonzero", (64, 64))
    assert np.abs(got - plain).max() <= 1
    assert np.abs(plain - reference_fill(base, "nonzero", 64, 64)).mean() < 1.0


@pytest.mark.parametrize("bad", [math.nan, math.inf, -math.inf])
def test_non_finite_points_draw_nothing(bad):
    scene = cc.Scene(32, 32)
    scene.add_path([(2, 2), (30, 4), (bad, 20), (5, 28)], fill_color=BLACK, close=True)
    scene.add_path([(2, 2), (30, 4), (16, bad)], stroke_color=BLACK, stroke_width=3)
    assert (pixels(scene, transparent=True)[:, :, 3] == 0).all()


def test_nan_in_a_band_leaves_the_sample_out():
    # The band's polygon skips the NaN sample; the rest covers exactly.
    scene = cc.Scene(40, 40)
    scene.add_band_xform([0.0, 1.0, 2.0, 3.0], [1.0, math.nan, 1.0, 1.0], [3.0] * 4,
                         10.0, 5.0, -10.0, 40.0, BLACK)
    alpha = pixels(scene, transparent=True)[:, :, 3]
    want = np.zeros((40, 40))
    want[10:30, 5:35] = 255
    assert (alpha == want).all()


# ---- strokes --------------------------------------------------------------------

SMOOTH_STROKES = {
    "zigzag": [(6.0, 50.0), (20.5, 10.0), (30.0, 52.0), (44.25, 12.5), (58.0, 40.0)],
    "hook": [(10.0, 10.0), (54.0, 12.0), (50.0, 54.0), (14.0, 30.0)],
}
FOLDED_STROKES = {
    "hairpins": [(6.0, 32.0), (58.0, 30.0), (8.0, 36.0), (56.0, 44.0)],
    "dense noise": [(8 + i * 0.5, 32 + 14 * math.sin(i * 2.3)) for i in range(96)],
}


def round_stroke(points, width):
    scene = cc.Scene(64, 64)
    scene.add_path(points, stroke_color=BLACK, stroke_width=width, cap="round", join="round")
    return pixels(scene, transparent=True)[:, :, 3].astype(float)


@pytest.mark.parametrize("width", [1.0, 3.0, 7.5])
@pytest.mark.parametrize("name", sorted(SMOOTH_STROKES))
def test_round_stroke_covers_points_within_half_width(name, width):
    points = SMOOTH_STROKES[name]
    difference = np.abs(round_stroke(points, width) - reference_round_stroke(points, width, (64, 64)))
    # Arcs are flattened to 0.1 px, as cairo's pen is: an edge pixel of a
    # cap or join may lose up to a tenth of its area.
    assert difference.mean() < 1.0
    assert difference.max() <= 26


@pytest.mark.parametrize("width", [1.0, 3.0, 7.5])
@pytest.mark.parametrize("name", sorted(FOLDED_STROKES))
def test_folded_stroke_is_exact_inside_and_outside(name, width):
    # Where the stroke folds back on itself its segments' outlines overlap,
    # and an edge pixel holding such an overlap counts it with its winding:
    # it may come out darker than its area, never lighter. Pixels wholly
    # inside are covered (but for what flattened arcs cut off), pixels a pixel away from the stroke untouched.
    points = FOLDED_STROKES[name]
    got = round_stroke(points, width)
    want = reference_round_stroke(points, width, (64, 64))
    assert (got[want == 255] >= 235).all()  # less at most what flattened arcs cut off
    near = want > 0
    grown = near | np.roll(near, 1, 0) | np.roll(near, -1, 0) | np.roll(near, 1, 1) | np.roll(near, -1, 1)
    assert (got[~grown] == 0).all()
    assert (got >= want - 26).all()


@pytest.mark.parametrize("angle", [0.0, 0.3, 1.1, 2.0])
def test_butt_stroke_is_its_rectangle(angle):
    # One segment with butt caps covers exactly its rectangle.
    c, s = math.cos(angle), math.sin(angle)
    a = (32 - 20 * c, 32 - 20 * s)
    b = (32 + 20 * c, 32 + 20 * s)
    scene = cc.Scene(64, 64)
    scene.add_path([a, b], stroke_color=BLACK, stroke_width=5.0, cap="butt")
    got = pixels(scene, transparent=True)[:, :, 3].astype(float)
    nx, ny = -s * 2.5, c * 2.5
    rect = [(a[0] + nx, a[1] + ny), (b[0] + nx, b[1] + ny), (b[0] - nx, b[1] - ny),
            (a[0] - nx, a[1] - ny)]
    want = reference_fill(rect, "nonzero", 64, 64)
    assert np.abs(got - want).max() <= 8
    assert np.abs(got - want).mean() < 0.5


@pytest.mark.parametrize("width", [0.1, 0.25, 0.5])
def test_hairlines_cover_in_proportion_to_width(width):
    scene = cc.Scene(40, 20)
    scene.add_path([(0, 10.5), (40, 10.5)], stroke_color=BLACK, stroke_width=width)
    alpha = pixels(scene, transparent=True)[:, :, 3]
    assert (np.abs(alpha[10, 2:38] - width * 255) <= 1).all()
    assert (alpha[:10] == 0).all() and (alpha[11:] == 0).all()


@pytest.mark.parametrize("name", ["crossing", "loop", "zigzag of short segments"])
def test_translucent_stroke_is_composited_once(name):
    # Where one stroke overlaps itself the colour is laid down once.
    if name == "crossing":
        points, inside = [(5, 5), (55, 55), (55, 5), (5, 55)], (30, 30)
    elif name == "loop":
        points, inside = [(5, 30), (50, 30), (40, 10), (30, 50), (30, 58)], (30, 30)
    else:
        points, inside = [(10 + 0.3 * i, 30 + (1.5 if i % 2 else -1.5)) for i in range(120)], (28, 30)
    scene = cc.Scene(60, 60)
    scene.add_path(points, stroke_color=(0, 0, 255, 128), stroke_width=8, join="miter")
    px = pixels(scene)
    single = px[inside[1], inside[0]]
    assert tuple(single) == (127, 127, 255, 255)
    assert px[:, :, 2].min() == 255  # blue everywhere, never more than once


def test_dashes_cover_like_their_pieces():
    # A dashed line equals the union of its dashes drawn as separate lines.
    scene = cc.Scene(64, 16)
    scene.add_path([(2, 8.3), (62, 8.3)], stroke_color=BLACK, stroke_width=3, dash=[5, 3])
    dashed = pixels(scene, transparent=True)[:, :, 3]
    pieces = cc.Scene(64, 16)
    for x in range(2, 62, 8):
        pieces.add_path([(x, 8.3), (min(x + 5, 62), 8.3)], stroke_color=BLACK, stroke_width=3)
    assert np.abs(dashed.astype(int) - pixels(pieces, transparent=True)[:, :, 3]).max() <= 1
