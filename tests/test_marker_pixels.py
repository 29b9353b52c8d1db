"""Markers on the pixels: nodes of 64 points or more are stamped from
pre-rendered sub-pixel tiles, smaller ones are drawn shape by shape; both
must give the same picture. Per-point colours, edge colours and the open
stroke shapes "+" and "x".

Scenes render at 72 dpi unless stated (one point is one pixel)."""


import numpy as np
import pytest

import _corvanth_core as cc
from pixel_helpers import box_mask, covered, pixels

WHITE = (255, 255, 255, 255)
BLACK = (0, 0, 0, 255)
RED = (255, 0, 0, 255)
BLUE = (0, 0, 255, 255)




def grid(n, step=20.0, origin=15.0, jitter=None):
    """n device positions on an 8-wide grid, optionally moved a little."""
    xs = origin + step * (np.arange(n) % 8)
    ys = origin + step * (np.arange(n) // 8)
    if jitter is not None:
        xs = xs + jitter[0][:n]
        ys = ys + jitter[1][:n]
    return xs, ys


def add(scene, method, xs, ys, **style):
    # Identity mapping: the data are device positions.
    getattr(scene, method)(xs, ys, 1.0, 0.0, 1.0, 0.0, **style)


# ---- tiles against direct drawing ---------------------------------------------

def busy_background(scene):
    """A zig-zag heavy enough to make a 600 x 500 px render banded."""
    zigzag = [(5 + i * 0.29, 5 + (i % 9) * 55.0) for i in range(2000)]
    scene.add_path(zigzag, stroke_color=(200, 200, 200, 255), stroke_width=0.5)


def tiled_and_direct(style, positions, page=(175.0, 175.0), dpi=72.0, banded=False,
                     method="add_markers_xform", group=None):
    """(64 points in one node: tiles, the same 64 as 63 + 1: direct), drawn
    inside a group opened with `group` (begin_group arguments) if given."""
    xs, ys = positions
    assert len(xs) == 64
    out = []
    for split in (64, 63):
        scene = cc.Scene(*page)
        if banded:
            busy_background(scene)
        if group is not None:
            scene.begin_group(*group[0], **group[1])
        pieces = [(0, split), (split, 64)] if split < 64 else [(0, 64)]
        for a, b in pieces:
            extra = dict(style)
            if "colors" in extra:
                extra["colors"] = extra["colors"][a:b]
            add(scene, method, xs[a:b], ys[a:b], **extra)
        if group is not None:
            scene.end_group()
        out.append(pixels(scene, dpi))
    return out


STYLES = {
    "circle": dict(marker="o", diameter=7.0, fill_color=(30, 120, 200, 255)),
    "square": dict(marker="s", diameter=6.0, fill_color=(200, 40, 40, 255)),
    "diamond edged": dict(marker="D", diameter=9.0, fill_color=(40, 160, 60, 255),
                          edge_color=BLACK, edge_width=1.5),
    "up triangle, translucent": dict(marker="^", diameter=8.0, fill_color=(220, 120, 0, 140)),
    "down triangle": dict(marker="v", diameter=8.0, fill_color=(120, 0, 160, 255)),
    "plus": dict(marker="+", diameter=8.0, fill_color=(0, 0, 0, 255), edge_width=2.0),
    "cross": dict(marker="x", diameter=8.0, fill_color=(0, 0, 0, 255),
                  edge_color=(200, 0, 100, 255)),
}

JITTER = np.random.default_rng(11).random((2, 64))


@pytest.mark.parametrize("name", sorted(STYLES))
def test_tiles_match_direct_drawing_on_eighth_pixels(name):
    # On positions that are whole eighths of a pixel a tile holds the shape
    # at exactly its offset: only the compositing arithmetic differs.
    eighths = np.floor(JITTER * 8) / 8
    tiled, direct = tiled_and_direct(STYLES[name], grid(64, jitter=eighths))
    assert (direct != WHITE).any(axis=-1).sum() > 64 * 4  # the markers show
    assert np.abs(tiled - direct).max() <= 2


@pytest.mark.parametrize("name", sorted(STYLES))
@pytest.mark.parametrize("dpi, banded", [(72.0, False), (200.0, False), (250.0, True)])
def test_tiles_match_direct_drawing_anywhere(name, dpi, banded):
    # Off the eighths a stamp moves by up to 1/16 px along each axis. The
    # area an edge sweeps through one pixel is at most its length there
    # (sqrt 2, on a diagonal) times the move across it (sqrt 2 / 16): 1/8 of
    # the pixel, 32 levels, plus rounding. Insides and most edges agree.
    page = (250.0, 200.0) if banded else (175.0, 175.0)
    tiled, direct = tiled_and_direct(STYLES[name], grid(64, jitter=JITTER), page, dpi, banded)
    difference = np.abs(tiled - direct)
    assert difference.max() <= 34
    assert difference.mean() < 0.5


COS, SIN = np.cos(0.5), np.sin(0.5)
GROUPS = {
    # A clip whose edges cut through markers, half a pixel off the grid:
    # stamps are scaled by the partial coverage of the clip mask.
    "clip": ((1, 0, 0, 1, 0, 0), dict(clip=(30.5, 20.25, 100.0, 90.0))),
    "circle clip": ((1, 0, 0, 1, 0, 0), dict(clip_circle=(80.3, 80.6, 50.0))),
    # Rotated, sheared and scaled: the tiles carry the linear part.
    "rotated": ((0.9 * COS, 0.9 * SIN, -1.1 * SIN, 1.1 * COS + 0.2, 60.0, -20.0), {}),
}


@pytest.mark.parametrize("group", sorted(GROUPS))
@pytest.mark.parametrize("name", ["square", "diamond edged", "up triangle, translucent", "cross"])
def test_tiles_match_direct_drawing_in_groups(group, name):
    tiled, direct = tiled_and_direct(STYLES[name], grid(64, jitter=JITTER), (200.0, 200.0),
                                     group=GROUPS[group])
    assert (direct != WHITE).any(axis=-1).sum() > 100
    difference = np.abs(tiled - direct)
    # As for free positions above, with one more rounding of each channel
    # where the clip mask scales the stamp; and where a clip edge crosses an
    # edged stamp, direct drawing scales fill and edge through the mask one
    # after the other while a tile is scaled once, which moves a few such
    # pixels by a few levels more.
    assert difference.max() <= 40
    assert difference.mean() < 0.5


def test_colored_point_with_zero_alpha_keeps_its_edge():
    # The fill of a point whose colour has alpha 0 is invisible; its edge is
    # drawn in the edge colour like every other point's.
    xs, ys = grid(64)
    colors = palette(64)
    colors[9] = (255, 0, 0, 0)
    scene = cc.Scene(175, 175)
    add(scene, "add_markers_xform_colored", xs, ys, marker="s", diameter=10.0, colors=colors,
        edge_color=BLACK, edge_width=2.0)
    px = pixels(scene)
    x, y = int(xs[9]), int(ys[9])
    assert covered(px, WHITE)[y - 4:y + 4, x - 4:x + 4].all()
    assert covered(px, BLACK)[y - 5:y + 5, x - 6:x - 4].all()
    assert covered(px, colors[10])[int(ys[10]), int(xs[10])]


def test_tiles_from_the_render_cache_match_tiles_built_in_place():
    # 868 x 694 px with the heavy background is banded (its tiles are built
    # once, before the bands); 868 x 104 px is too small to be. The rows the
    # two pages share must agree.
    positions = grid(64, jitter=JITTER)
    renders = []
    for height in (200.0, 30.0):
        scene = cc.Scene(250.0, height)
        busy_background(scene)
        add(scene, "add_markers_xform", *positions, **STYLES["diamond edged"])
        renders.append(pixels(scene, 250.0))
    banded, single = renders
    assert banded.shape[:2] == (694, 868) and single.shape[:2] == (104, 868)
    green = single[:100, :, 1] - single[:100, :, 0] > 50  # diamond fill, not the grey background
    assert green.sum() > 100
    assert np.abs(banded[:100] - single[:100]).max() <= 1


# ---- per-point colours --------------------------------------------------------

def palette(n):
    return [((37 * i) % 256, (91 * i + 40) % 256, (151 * i + 80) % 256, 255) for i in range(n)]


@pytest.mark.parametrize("count", [10, 64])
def test_colored_markers_show_each_points_colour(count):
    # A square of diameter 8 at whole-pixel centres fully covers the 8 x 8
    # pixels around it, in the point's own opaque colour.
    xs, ys = grid(count)
    colors = palette(count)
    scene = cc.Scene(175, 175)
    add(scene, "add_markers_xform_colored", xs, ys, marker="s", diameter=8.0, colors=colors)
    px = pixels(scene)
    expected = np.zeros(px.shape[:2], bool)
    for x, y, color in zip(xs, ys, colors):
        x, y = int(x), int(y)
        box = box_mask(px.shape, x - 4, y - 4, x + 4, y + 4)
        assert covered(px, color)[box].all(), color
        expected |= box
    assert covered(px, WHITE)[~expected].all()


@pytest.mark.parametrize("count", [10, 64])
def test_translucent_point_colours_blend_over_the_page(count):
    # Colour (R, G, B, A) over white at full coverage: A R / 255 + (255 - A),
    # per channel; within one level of rounding.
    xs, ys = grid(count)
    colors = [(0, 100, 200, 40 + 3 * i) for i in range(count)]
    scene = cc.Scene(175, 175)
    add(scene, "add_markers_xform_colored", xs, ys, marker="s", diameter=8.0, colors=colors)
    px = pixels(scene)
    for x, y, (r, g, b, a) in zip(xs, ys, colors):
        expected = [c * a / 255 + 255 - a for c in (r, g, b)]
        assert np.abs(px[int(y), int(x), :3] - expected).max() <= 1
        assert px[int(y), int(x), 3] == 255


@pytest.mark.parametrize("count", [10, 64])
def test_dropped_point_drops_its_colour(count):
    # x = 0 on a log axis is dropped with its colour: the next point keeps
    # its own. With a = 20, b = 15, data x = 10^((d - 15) / 20) maps back to
    # device d (within rounding: the centre pixel is checked).
    xs, ys = grid(count)
    data_x = 10 ** ((xs - 15) / 20)
    data_x[3] = 0.0
    colors = palette(count)
    scene = cc.Scene(175, 175)
    scene.add_markers_xform_colored(data_x, ys, 20.0, 15.0, 1.0, 0.0, "s", 8.0, colors,
                                    x_scale="log")
    px = pixels(scene)
    for i, (x, y, color) in enumerate(zip(xs, ys, colors)):
        centre = tuple(px[int(y), int(round(x))])
        assert centre == (WHITE if i == 3 else color), i


@pytest.mark.parametrize("count", [10, 64])
def test_colored_markers_with_an_edge(count):
    # A square of diameter 10 (centre c: from c - 5 to c + 5) with an edge 2
    # wide: the edge covers c - 6 .. c - 4 and c + 4 .. c + 6 in the edge
    # colour (but for the outermost corner pixels: marker edges have round
    # joins), the inside c - 4 .. c + 4 shows the point's colour.
    xs, ys = grid(count)
    colors = palette(count)
    scene = cc.Scene(175, 175)
    add(scene, "add_markers_xform_colored", xs, ys, marker="s", diameter=10.0, colors=colors,
        edge_color=BLACK, edge_width=2.0)
    px = pixels(scene)
    for x, y, color in zip(xs, ys, colors):
        x, y = int(x), int(y)
        outer = box_mask(px.shape, x - 6, y - 6, x + 6, y + 6)
        inner = box_mask(px.shape, x - 4, y - 4, x + 4, y + 4)
        ring = outer & ~inner
        for cx, cy in [(x - 6, y - 6), (x + 5, y - 6), (x - 6, y + 5), (x + 5, y + 5)]:
            ring[cy, cx] = False
        assert covered(px, color)[inner].all()
        assert covered(px, BLACK)[ring].all()


# ---- open-stroke markers ------------------------------------------------------

@pytest.mark.parametrize("count", [10, 64])
@pytest.mark.parametrize("edge_color, expected", [(BLUE, BLUE), (None, RED)])
def test_plus_is_stroked_in_the_edge_colour(count, edge_color, expected):
    # Arms from c - 5 to c + 5, 2 wide about the centre line: rows c - 1 and
    # c for the horizontal arm, columns c - 1 and c for the vertical one. The
    # fill colour is used only without an edge colour; the shape has no inside.
    xs, ys = grid(count)
    scene = cc.Scene(175, 175)
    add(scene, "add_markers_xform", xs, ys, marker="+", diameter=10.0, fill_color=RED,
        edge_color=edge_color, edge_width=2.0)
    px = pixels(scene)
    hit = covered(px, expected)
    for x, y in zip(xs, ys):
        x, y = int(x), int(y)
        assert hit[y - 1:y + 1, x - 5:x + 5].all() and hit[y - 5:y + 5, x - 1:x + 1].all()
        # Between the arms (a quadrant of the shape) stays white.
        assert covered(px, WHITE)[y - 4:y - 2, x + 2:x + 4].all()
    if edge_color is not None:
        assert not (px[..., 0] > px[..., 2]).any()  # no red anywhere


@pytest.mark.parametrize("count", [10, 64])
def test_cross_is_stroked_in_the_edge_colour(count):
    # Diagonals through the centre c, 2 wide: a pixel whose centre lies on a
    # diagonal is covered entirely (its corners are 0.71 from the line).
    xs, ys = grid(count)
    scene = cc.Scene(175, 175)
    add(scene, "add_markers_xform", xs, ys, marker="x", diameter=10.0, fill_color=RED,
        edge_color=BLUE, edge_width=2.0)
    px = pixels(scene)
    hit = covered(px, BLUE)
    for x, y in zip(xs, ys):
        x, y = int(x), int(y)
        for d in range(-4, 4):
            assert hit[y + d, x + d]             # centre (x + d + 0.5, y + d + 0.5)
            assert hit[y + d, x - 1 - d]         # centre (x - d - 0.5, y + d + 0.5)
        assert covered(px, WHITE)[y - 5:y + 5, x][:2].all()  # above the crossing: open
    assert not (px[..., 0] > px[..., 2]).any()


@pytest.mark.parametrize("width, rows", [(0.5, 1), (3.0, 3)])
def test_open_markers_are_stroked_at_least_one_wide(width, rows):
    # A "+" centred on a pixel centre (c + 0.5): a 1 wide horizontal arm
    # covers row c alone, a 3 wide one rows c - 1 .. c + 1.
    xs, ys = grid(64, origin=15.5)
    scene = cc.Scene(175, 175)
    add(scene, "add_markers_xform", xs, ys, marker="+", diameter=10.0, fill_color=BLUE,
        edge_width=width)
    px = pixels(scene)
    hit = covered(px, BLUE)
    for x, y in zip(xs, ys):
        c = int(y)
        arm = hit[:, int(x) + 2]  # a column through the horizontal arm only
        span = np.nonzero(arm[c - 4:c + 5])[0] + c - 4
        assert list(span) == list(range(c - rows // 2, c + rows // 2 + 1))


@pytest.mark.parametrize("count", [10, 64])
@pytest.mark.parametrize("marker, edge_width", [("+", 0.5), ("+", 2.0), ("x", 2.0)])
def test_colored_open_markers_are_stroked_in_each_points_colour(count, marker, edge_width):
    # As the uniform call strokes them in fill_color, at least 1 wide: a
    # 0.5 "+" centred on a pixel centre still covers its arm pixels whole, as
    # a 2-wide one does on a pixel corner; pixels whose centre lies on a 2-wide
    # diagonal are covered whole too. Each shows its own point's colour;
    # between the arms stays white.
    xs, ys = grid(count, origin=15.0 if edge_width == 2.0 else 15.5)
    colors = palette(count)
    scene = cc.Scene(175, 175)
    add(scene, "add_markers_xform_colored", xs, ys, marker=marker, diameter=10.0,
        colors=colors, edge_width=edge_width)
    px = pixels(scene)
    for x, y, color in zip(xs, ys, colors):
        x, y = int(x), int(y)
        arm = [(y, x + 3), (y + 3, x)] if marker == "+" else [(y + 2, x + 2), (y - 3, x - 3)]
        for row, column in arm:
            assert covered(px, color)[row, column], (marker, color)
        corner = (y - 4, x + 3) if marker == "+" else (y - 4, x)
        assert covered(px, WHITE)[corner]
    assert not covered(px, WHITE).all()


@pytest.mark.parametrize("count", [10, 64])
@pytest.mark.parametrize("marker", ["+", "x"])
def test_colored_open_markers_with_an_edge_colour_use_it(count, marker):
    xs, ys = grid(count)
    scene = cc.Scene(175, 175)
    add(scene, "add_markers_xform_colored", xs, ys, marker=marker, diameter=10.0,
        colors=palette(count), edge_color=BLUE, edge_width=2.0)
    px = pixels(scene)
    painted = ~covered(px, WHITE)
    assert painted.sum() > count * 10
    # Only blue and its anti-aliased shades towards white: no point colour.
    assert (px[painted][:, 2] == 255).all()


@pytest.mark.parametrize("marker", ["+", "x"])
def test_colored_open_marker_tiles_match_direct_drawing(marker):
    style = dict(marker=marker, diameter=9.0, colors=palette(64), edge_width=1.5)
    tiled, direct = tiled_and_direct(style, grid(64, jitter=np.floor(JITTER * 8) / 8),
                                     method="add_markers_xform_colored")
    assert (direct != WHITE).any(axis=-1).sum() > 64 * 4
    assert np.abs(tiled - direct).max() <= 2
