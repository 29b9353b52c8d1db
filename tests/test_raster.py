"""The raster renderer through Scene.to_png: pixels decoded by Pillow.

Most scenes render at 72 dpi, where one point is one pixel, so geometry on
whole points lands on whole pixels and its pixels are exact."""

import math
import multiprocessing
import subprocess
import sys
import threading

import numpy as np
import pytest

import _corvanth_core as cc
from pixel_helpers import box_mask, covered, pixels, refusals_during_export

WHITE = (255, 255, 255, 255)
RED = (255, 0, 0, 255)
BLUE = (0, 0, 255, 255)
GREEN = (0, 128, 0, 255)


def rect(x, y, w, h):
    return [(x, y), (x + w, y), (x + w, y + h), (x, y + h)]


# ---- page -------------------------------------------------------------------

@pytest.mark.parametrize("transparent, fill", [(False, WHITE), (True, (0, 0, 0, 0))])
def test_page_fill(transparent, fill):
    px = pixels(cc.Scene(30, 20), transparent=transparent)
    assert px.shape == (20, 30, 4)
    assert covered(px, fill).all()


@pytest.mark.parametrize(
    "page, dpi, size",
    [((0, 0), 200.0, (1, 1)), ((0.1, 0.1), 72.0, (1, 1)), ((100, 80), 200.0, (222, 278)),
     ((10.5, 2.5), 72.0, (3, 11)), ((-5, 3), 72.0, (3, 1)), ((math.nan, 4), 72.0, (4, 1))],
)
def test_pixel_size(page, dpi, size):
    assert pixels(cc.Scene(*page), dpi).shape[:2] == size


# ---- paths --------------------------------------------------------------------

def test_fill_and_stroke_land_on_their_pixels():
    scene = cc.Scene(60, 50)
    scene.add_path(rect(10, 10, 20, 10), fill_color=RED, close=True)
    # Width 2 centred on y = 40 covers rows 39 and 40 from x = 10 to 50 (butt caps).
    scene.add_path([(10, 40), (50, 40)], stroke_color=BLUE, stroke_width=2)
    px = pixels(scene)
    assert (covered(px, RED) == box_mask(px.shape, 10, 10, 30, 20)).all()
    assert (covered(px, BLUE) == box_mask(px.shape, 10, 39, 50, 41)).all()
    untouched = ~box_mask(px.shape, 10, 10, 30, 20) & ~box_mask(px.shape, 10, 39, 50, 41)
    assert covered(px, WHITE)[untouched].all()


def test_fill_is_drawn_before_stroke():
    scene = cc.Scene(40, 40)
    scene.add_path(rect(10, 10, 20, 20), fill_color=RED, stroke_color=BLUE, stroke_width=4,
                   close=True, join="miter")
    px = pixels(scene)
    assert tuple(px[10, 20]) == BLUE  # on the edge the stroke covers the fill
    assert tuple(px[20, 20]) == RED
    assert tuple(px[8, 8]) == BLUE    # a miter corner


@pytest.mark.parametrize("rule, hole", [("nonzero", False), ("evenodd", True)])
def test_fill_rules(rule, hole):
    # A square traced twice winds twice around its inside.
    loop = rect(10, 10, 20, 20)
    scene = cc.Scene(40, 40)
    scene.add_path(loop + loop, fill_color=RED, close=True, fill_rule=rule)
    assert (tuple(pixels(scene)[20, 20]) == WHITE) == hole


@pytest.mark.parametrize(
    "points",
    [[(10, 10)], [(10, 10), (math.nan, 20), (30, 30)], [(10, 10), (math.inf, 20)], []],
)
def test_degenerate_paths_draw_nothing(points):
    scene = cc.Scene(40, 40)
    scene.add_path(points, fill_color=RED, stroke_color=BLUE, stroke_width=3, close=True)
    assert covered(pixels(scene), WHITE).all()


def dashed_row(dash):
    scene = cc.Scene(64, 10)
    scene.add_path([(0, 5), (64, 5)], stroke_color=BLUE, stroke_width=2, dash=dash)
    return covered(pixels(scene), BLUE)[4]


def test_dash_pattern_alternates():
    row = dashed_row([4, 4])
    expected = np.array([(x // 4) % 2 == 0 for x in range(64)])
    assert (row == expected).all()


@pytest.mark.parametrize("dash", [[5], [2, -1], [0, 0], [math.inf, 1], [math.nan, 2]])
def test_unusable_dash_lists_stroke_solid(dash):
    assert dashed_row(dash).all()


@pytest.mark.parametrize("dash", [[6, 2, 2], [3, 1, 2]])
def test_odd_dash_lists_repeat_as_svg_and_pdf_readers_do(dash):
    # An odd list stands for itself twice: [6, 2, 2] is 6 on, 2 off, 2 on,
    # 6 off, 2 on, 2 off (period 18), as in every SVG and PDF reader.
    pattern = dash * 2
    on = []
    for i, length in enumerate(pattern):
        on += [i % 2 == 0] * length
    expected = np.array([on[x % len(on)] for x in range(64)])
    assert (dashed_row(dash) == expected).all()


# A dash pattern is walked only where it can show. A dashed line reaching
# far off the page, or a pattern finer than any pixel, used to take a step
# per dash (hours): each case runs in a child with a wall-clock bound.
DASH_CASES = """
import numpy as np, io
from PIL import Image
import _corvanth_core as cc

def row(points, dash, width=2):
    scene = cc.Scene(64, 10)
    scene.add_path(points, stroke_color=(0, 0, 255, 255), stroke_width=width, dash=dash)
    return np.asarray(Image.open(io.BytesIO(scene.to_png(72.0))))[4]

# Far off the page on both sides, with the pattern in phase at x = 0 (8e8 is
# a whole number of periods): the visible dashes are those of a short line.
assert (row([(-8e8, 5), (64 + 8e8, 5)], [4, 4]) == row([(-8, 5), (72, 5)], [4, 4])).all()
# A fine pattern (as 32-bit floats its period is not exact, so the phase
# differs by a fraction of a dash): the same even grey.
far = row([(-8e8, 5), (64 + 8e8, 5)], [0.03, 0.03]).astype(int)
near = row([(0, 5), (64, 5)], [0.03, 0.03]).astype(int)
assert np.abs(far - near).max() <= 16 and 100 < near[8:-8, 0].mean() < 155
# Finer than a hundredth of a pixel: drawn solid.
for period in (1e-30, 1e-5, 0.004):
    assert (row([(0, 5), (64, 5)], [period, period]) == row([(0, 5), (64, 5)], None)).all()
print("ok")
"""


# A dashed line whose ends lie 1e15 to 1e300 units away (nanosecond
# timestamps are about 1.7e18): far along such a segment a dash is below the
# spacing of doubles, and the walk stood still for ever. Every export must
# return; where the ends are finite as the scene stores them (32-bit floats,
# up to 3.4e38), the page shows the dashes a short line shows.
HUGE_DASH_CASES = """
import numpy as np, io
from PIL import Image
import _corvanth_core as cc

def dark(scene):
    # The ink on the page: the same for a line wherever it falls within a pixel.
    return (255 - np.asarray(Image.open(io.BytesIO(scene.to_png(72.0))).convert("L")).astype(float)).sum()

def path_line(end, dash):
    scene = cc.Scene(100, 100)
    scene.add_path([(-end, 0), (end, 50)], stroke_color=(0, 0, 0, 255), stroke_width=1.0, dash=dash)
    return dark(scene)

def xform_line(end, dash):
    scene = cc.Scene(100, 100)
    scene.add_line_xform(np.array([-end, end]), np.array([0.0, 50.0]), 1.0, 0.0, 1.0, 0.0,
                         (0, 0, 0, 255), 1.0, dash=dash, cap="butt", simplify=False)
    return dark(scene)

short = cc.Scene(100, 100)
short.add_path([(-10, 25), (110, 25)], stroke_color=(0, 0, 0, 255), stroke_width=1.0, dash=[4, 2])
expected = dark(short)
solid = cc.Scene(100, 100)
solid.add_path([(-10, 25), (110, 25)], stroke_color=(0, 0, 0, 255), stroke_width=1.0)
assert abs(expected / dark(solid) - 2 / 3) < 0.05
for end in (1e15, 1e18, 1e20, 1e25, 1e30, 1e38, 1e100, 1e300):
    for draw in (path_line, xform_line):
        for dash in ([1, 1], [4, 2], [0.5, 0.25, 0.5, 1]):
            count = draw(end, dash)
            if end < 3e38 and dash == [4, 2]:
                assert abs(count / expected - 1) < 0.05, (end, draw.__name__, count, expected)
print("ok")
"""


# A pen far wider than the page: every dash within half its width of the
# page used to be walked and stroked (5 million for a 4e9-point pen), though
# with butt caps only the dashes across the page show, and with square or
# round caps the caps close the gaps into one solid band. The page must look
# as it does under a pen a few times the page's size, and come quickly.
WIDE_PEN_CASES = """
import numpy as np, io
from PIL import Image
import _corvanth_core as cc

def page(width, cap):
    scene = cc.Scene(121, 131)
    scene.add_path([(39.4, 76.9), (9.2e18, 8.5)], stroke_color=(0, 0, 0, 255),
                   stroke_width=width, dash=[26.875, 373.5], cap=cap)
    return np.asarray(Image.open(io.BytesIO(scene.to_png(72.0))).convert("L"))

for cap in ("butt", "square", "round"):
    reference = page(2000.0, cap)
    ink = (reference < 128).mean()
    # Butt caps: one vertical dash 27 points wide; the caps close the gaps.
    assert (0.15 < ink < 0.3) if cap == "butt" else ink == 1.0, (cap, ink)
    for width in (4.29e9, 1e12, 1e15):
        assert (page(width, cap) == reference).all(), (cap, width)
print("ok")
"""


def test_dashes_of_lines_reaching_astronomically_far_finish():
    done = subprocess.run([sys.executable, "-c", HUGE_DASH_CASES], capture_output=True, text=True,
                          timeout=120)
    assert done.returncode == 0, done.stderr
    assert done.stdout.strip() == "ok"


def test_dashes_under_a_pen_wider_than_the_page_are_walked_only_where_they_show():
    done = subprocess.run([sys.executable, "-c", WIDE_PEN_CASES], capture_output=True, text=True,
                          timeout=120)
    assert done.returncode == 0, done.stderr
    assert done.stdout.strip() == "ok"


def test_dashes_are_walked_only_where_they_can_show():
    done = subprocess.run([sys.executable, "-c", DASH_CASES], capture_output=True, text=True,
                          timeout=120)
    assert done.returncode == 0, done.stderr
    assert done.stdout.strip() == "ok"


@pytest.mark.parametrize("width", [0.0, -2.0, math.nan, math.inf])
def test_unusable_stroke_widths_draw_nothing(width):
    scene = cc.Scene(20, 20)
    scene.add_path([(0, 10), (20, 10)], stroke_color=BLUE, stroke_width=width)
    assert covered(pixels(scene), WHITE).all()


def test_far_away_geometry_is_clipped_not_wrapped():
    # Coordinates far beyond the rasteriser's fixed-point range: the visible
    # part must come out as it would for a short line, with no stray pixels.
    scene = cc.Scene(100, 100)
    scene.add_path([(-1e9, 50), (1e9, 50)], stroke_color=BLUE, stroke_width=2)
    scene.add_path([(-3e7, -3e7), (3e7, -3e7), (3e7, 20), (-3e7, 20)], fill_color=RED, close=True)
    px = pixels(scene)
    assert (covered(px, BLUE) == box_mask(px.shape, 0, 49, 100, 51)).all()
    assert (covered(px, RED) == box_mask(px.shape, 0, 0, 100, 20)).all()
    assert covered(px, WHITE)[~box_mask(px.shape, 0, 49, 100, 51) & ~box_mask(px.shape, 0, 0, 100, 20)].all()


def test_huge_circle_clip_is_flattened_where_it_shows():
    # A circle of radius 1e8 whose top touches y = 50: on a 100 pt page its
    # edge is a straight line to well under a pixel. The path's points are
    # 32-bit floats, which at 1e8 are 8 units apart; so rounded, the curve's
    # top lies about 0.03 px above y = 50, and row 49 may show that sliver
    # as a few levels of coverage.
    scene = cc.Scene(100, 100)
    scene.begin_group(1, 0, 0, 1, 0, 0, clip_circle=(50, 50 + 1e8, 1e8))
    scene.add_path(rect(0, 0, 100, 100), fill_color=RED, close=True)
    scene.end_group()
    px = pixels(scene)
    assert (covered(px, RED) == box_mask(px.shape, 0, 50, 100, 100)).all()
    assert covered(px, WHITE)[:49].all()
    assert np.abs(px[49] - np.array(WHITE)).max() <= 10


# ---- groups -------------------------------------------------------------------

def test_group_transform_applies_to_children():
    scene = cc.Scene(60, 60)
    scene.begin_group(2, 0, 0, 2, 10, 5)
    scene.add_path(rect(0, 0, 10, 5), fill_color=RED, close=True)
    scene.end_group()
    px = pixels(scene)
    assert (covered(px, RED) == box_mask(px.shape, 10, 5, 30, 15)).all()


def test_open_groups_are_not_drawn():
    scene = cc.Scene(20, 20)
    scene.begin_group(1, 0, 0, 1, 0, 0)
    scene.add_path(rect(0, 0, 20, 20), fill_color=RED, close=True)
    assert covered(pixels(scene), WHITE).all()


def test_clip_and_nested_clip_intersect():
    scene = cc.Scene(60, 60)
    scene.begin_group(1, 0, 0, 1, 0, 0, clip=(10, 10, 30, 30))
    scene.add_path(rect(0, 0, 60, 60), fill_color=RED, close=True)
    scene.begin_group(1, 0, 0, 1, 0, 0, clip=(25, 25, 30, 30))
    scene.add_path(rect(0, 0, 60, 60), fill_color=BLUE, close=True)
    scene.end_group()
    scene.end_group()
    px = pixels(scene)
    blue = box_mask(px.shape, 25, 25, 40, 40)
    assert (covered(px, BLUE) == blue).all()
    assert (covered(px, RED) == (box_mask(px.shape, 10, 10, 40, 40) & ~blue)).all()


def test_clip_in_group_coordinates_and_circle():
    scene = cc.Scene(60, 60)
    scene.begin_group(2, 0, 0, 2, 0, 0, clip_circle=(15, 15, 10))
    scene.add_path(rect(0, 0, 30, 30), fill_color=RED, close=True)
    scene.end_group()
    red = covered(pixels(scene), RED)
    assert red[30, 30] and red[30, 12] and red[12, 30]
    assert not red[30, 8] and not red[12, 12] and not red[52, 52]


def test_clip_with_nan_clips_nothing_but_the_outer_clip_applies():
    scene = cc.Scene(60, 60)
    scene.begin_group(1, 0, 0, 1, 0, 0, clip=(10, 10, 20, 20))
    scene.begin_group(1, 0, 0, 1, 0, 0, clip=(math.nan, 0, 5, 5))
    scene.add_path(rect(0, 0, 60, 60), fill_color=RED, close=True)
    scene.end_group()
    scene.end_group()
    px = pixels(scene)
    assert (covered(px, RED) == box_mask(px.shape, 10, 10, 30, 30)).all()


def test_clip_partial_coverage_scales_the_content():
    # A clip edge halfway through a pixel column lets half of the fill through.
    scene = cc.Scene(20, 10)
    scene.begin_group(1, 0, 0, 1, 0, 0, clip=(0, 0, 10.5, 10))
    scene.add_path(rect(0, 0, 20, 10), fill_color=(0, 0, 0, 255), close=True)
    scene.end_group()
    px = pixels(scene)
    assert tuple(px[5, 9]) == (0, 0, 0, 255)
    assert all(abs(v - 127) <= 2 for v in px[5, 10, :3])
    assert tuple(px[5, 11]) == WHITE


def two_squares_in_group(opacity):
    scene = cc.Scene(60, 40)
    scene.begin_group(1, 0, 0, 1, 0, 0, opacity=opacity)
    scene.add_path(rect(10, 10, 20, 20), fill_color=RED, close=True)
    scene.add_path(rect(20, 10, 20, 20), fill_color=BLUE, close=True)
    scene.end_group()
    return pixels(scene)


def test_group_opacity_composites_one_layer():
    px = two_squares_in_group(0.5)
    red_only, overlap = tuple(px[20, 15]), tuple(px[20, 25])
    # The overlap shows blue at 50 %, like the blue-only part, not blue over red.
    assert overlap == tuple(px[20, 35])
    assert abs(overlap[0] - 127) <= 1 and abs(overlap[1] - 127) <= 1 and overlap[2] == 255
    assert red_only[0] == 255 and abs(red_only[1] - 127) <= 1 and abs(red_only[2] - 127) <= 1


@pytest.mark.parametrize("opacity, visible", [(math.nan, True), (1.0, True), (7.0, True),
                                              (-1.0, False), (0.0, False)])
def test_group_opacity_limits(opacity, visible):
    px = two_squares_in_group(opacity)
    assert (tuple(px[20, 25]) == BLUE) == visible
    assert covered(px, WHITE).all() != visible


# ---- images -------------------------------------------------------------------

def checkerboard(n):
    out = bytearray()
    for y in range(n):
        for x in range(n):
            out += bytes((255, 255, 255, 255) if (x + y) % 2 else (0, 0, 0, 255))
    return bytes(out)


def test_image_lands_on_its_rectangle_with_crisp_cells():
    quad = bytes(RED + GREEN + BLUE + (0, 0, 0, 255))
    scene = cc.Scene(50, 50)
    scene.add_image(quad, 2, 2, 10, 20, 20, 20)  # ten times enlarged: nearest-neighbour cells
    px = pixels(scene)
    for color, (x0, y0) in zip([RED, GREEN, BLUE, (0, 0, 0, 255)],
                               [(10, 20), (20, 20), (10, 30), (20, 30)]):
        assert (covered(px, color) == box_mask(px.shape, x0, y0, x0 + 10, y0 + 10)).all()
    assert covered(px, WHITE)[~box_mask(px.shape, 10, 20, 30, 40)].all()


@pytest.mark.parametrize("side, resampled", [(75, True), (85, False), (50, False)])
def test_image_resolution_rule(side, resampled):
    # Up to 8 times the source the image is resampled (box filter: grey where
    # a device pixel straddles two cells); beyond that it keeps its cells.
    scene = cc.Scene(100, 100)
    scene.add_image(checkerboard(10), 10, 10, 0, 0, side, side)
    area = pixels(scene)[:side, :side, :3]
    grey = np.any((area > 0) & (area < 255), axis=-1)
    assert grey.any() == resampled


@pytest.mark.parametrize("side, cells", [(1800, 9), (3001, 13), (2000, 4), (997, 3)])
@pytest.mark.parametrize("vertical", [False, True])
def test_enlarged_cells_have_exact_edges(side, cells, vertical):
    # Device pixel k shows cell floor((k + 0.5) * cells / side): each cell
    # edge sits on the pixel whose centre first passes k * side / cells.
    stripes = b"".join(bytes((0, 0, 0, 255) if i % 2 == 0 else WHITE) for i in range(cells))
    scene = cc.Scene(4, side) if vertical else cc.Scene(side, 4)
    if vertical:
        scene.add_image(stripes, 1, cells, 0, 0, 4, side)
    else:
        scene.add_image(stripes, cells, 1, 0, 0, side, 4)
    px = pixels(scene)
    line = px[:, 2, 0] if vertical else px[2, :, 0]
    edges = list(np.nonzero(np.diff(line))[0] + 1)
    assert edges == [math.ceil(k * side / cells - 0.5) for k in range(1, cells)]


def test_image_downscale_averages():
    scene = cc.Scene(10, 10)
    scene.add_image(checkerboard(40), 40, 40, 0, 0, 10, 10)
    px = pixels(scene)
    assert np.all(np.abs(px[:, :, :3] - 127.5) <= 1)


def test_image_alpha_blends_over_page():
    scene = cc.Scene(4, 4)
    scene.add_image(bytes((0, 0, 255, 128)) * 16, 4, 4, 0, 0, 4, 4)
    r, g, b, a = pixels(scene)[2, 2]
    assert a == 255 and b == 255 and abs(r - 127) <= 1 and abs(g - 127) <= 1


@pytest.mark.parametrize("transform", [(1, 0, 0, 1, 0, 0), (0.8, 0.6, -0.6, 0.8, 50, 0)],
                         ids=["axis-aligned", "rotated"])
def test_far_reaching_image_is_clipped_not_wrapped(transform):
    # An image tens of millions of points wide covers the whole page: its
    # outline lies far beyond the rasteriser's fixed-point range and must be
    # cut down, not wrapped into stray edges across the page.
    scene = cc.Scene(100, 100)
    scene.begin_group(*transform)
    scene.add_image(bytes(GREEN) * 4, 2, 2, -4e7, -4e7, 9e7, 9e7)
    scene.end_group()
    assert covered(pixels(scene), GREEN).all()


@pytest.mark.parametrize(
    "rgba, w, h",
    [(b"", 0, 0), (bytes(16), 2, 0), (bytes(15), 2, 2), (bytes(100), 2, 2), (bytes(4), 1, 1)],
)
def test_unusable_images_are_skipped(rgba, w, h):
    scene = cc.Scene(20, 20)
    scene.add_image(rgba, w, h, 0, 0, 20, 20 if rgba != bytes(4) else 0)
    assert covered(pixels(scene), WHITE).all()


# ---- banding ------------------------------------------------------------------

def busy_scene(height):
    """Enough work to be banded at 500 x 500 px (never at 500 x 499)."""
    scene = cc.Scene(500, height)
    zigzag = [(10 + i * 0.24, 20 + (i % 7) * 60.3) for i in range(2000)]
    scene.add_path(zigzag, stroke_color=(20, 90, 200, 255), stroke_width=1.3)
    scene.add_path(rect(100, 100, 200, 200), fill_color=(250, 160, 0, 255), close=True)
    scene.begin_group(1, 0, 0, 1, 0, 0, clip=(50.5, 50.25, 300, 300), opacity=0.7)
    scene.add_path([(60, 60), (480, 470), (70, 450)], fill_color=(0, 150, 0, 200), close=True)
    scene.add_image(checkerboard(8), 8, 8, 200, 220, 64.5, 64.5)
    scene.end_group()
    return scene


def test_banded_render_matches_single_band():
    banded = pixels(busy_scene(500))
    single = pixels(busy_scene(499))
    assert banded.shape[0] == 500 and single.shape[0] == 499
    difference = np.abs(banded[:498] - single[:498])
    assert difference.max() <= 1
    # The block on whole pixels comes out identical.
    assert (banded[100:200, 100:300] == single[100:200, 100:300]).all()


# ---- concurrency --------------------------------------------------------------

def heavy_scene(seed):
    scene = cc.Scene(300, 300)
    for k in range(30):
        points = [((i * 7 + k * 13 + seed) % 300, (i * 11 + k * 5) % 300) for i in range(300)]
        scene.add_path(points, stroke_color=(k * 4, seed % 256, 100, 255), stroke_width=1 + k % 3)
    return scene


def test_drawing_during_an_export_is_refused():
    errors = refusals_during_export(lambda: heavy_scene(1), lambda s: s.to_png(150.0),
                                    lambda s: s.add_path([(0, 0), (1, 1)], stroke_color=RED))
    assert errors == ["Already borrowed"]


def test_parallel_exports_of_different_scenes_match_serial():
    scenes = [heavy_scene(seed) for seed in range(4)]
    serial = [scene.to_png(100.0) for scene in scenes]
    results = [None] * len(scenes)

    def export(i):
        results[i] = scenes[i].to_png(100.0)

    threads = [threading.Thread(target=export, args=(i,)) for i in range(len(scenes))]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert results == serial


def test_several_threads_export_one_scene():
    scene = heavy_scene(3)
    expected = scene.to_png(90.0)
    results = []
    threads = [threading.Thread(target=lambda: results.append(scene.to_png(90.0)))
               for _ in range(3)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert results == [expected] * 3


def _export_in_child(queue):
    queue.put(len(busy_scene(500).to_png(72.0)))


def test_export_in_forked_child_after_pool_started():
    busy_scene(500).to_png(72.0)  # the worker pool is running now
    context = multiprocessing.get_context("fork")
    queue = context.Queue()
    child = context.Process(target=_export_in_child, args=(queue,))
    child.start()
    child.join(120)
    assert child.exitcode == 0
    assert queue.get(timeout=5) > 0
