"""What the data-to-device fast paths put on the pixels: lines split at
unusable points, heatmap cells and their orientation, transparent missing
data, markers at their mapped positions and bands between their bounds.

Scenes render at 72 dpi unless stated, where one point is one pixel, so
geometry mapped onto whole device units lands on whole pixels and its
pixels are exact. Expected pixels follow from the mapping
device = b + a * scale(value) worked out by hand."""

import math

import numpy as np
import pytest

import _corvanth_core as cc
from pixel_helpers import box_mask, covered, pixels

WHITE = (255, 255, 255, 255)
CLEAR = (0, 0, 0, 0)
BLUE = (0, 0, 255, 255)
RED = (255, 0, 0, 255)




def lut_entry(i):
    """A LUT whose entries are told apart by every channel; opaque."""
    return (i, 255 - i, (37 * i) % 256, 255)


LUT = b"".join(bytes(lut_entry(i)) for i in range(256))


# ---- lines --------------------------------------------------------------------

@pytest.mark.parametrize("axis", ["x", "y"])
def test_log_line_splits_at_a_non_positive_value(axis):
    # Data 1, 10, 0, 100, 1000 on a log axis with a = 30, b = 10 map to
    # device 10, 40, (dropped), 70, 100: two runs, 10-40 and 70-100. A single
    # run would join 40 to 70; the split leaves that stretch empty.
    data = [1.0, 10.0, 0.0, 100.0, 1000.0]
    across = [5.0] * len(data)  # device 15 + 5 = 20 on the linear axis
    scene = cc.Scene(120, 120)
    if axis == "x":
        scene.add_line_xform(data, across, 30.0, 10.0, 1.0, 15.0, BLUE, 2.0, cap="butt",
                             x_scale="log")
    else:
        scene.add_line_xform(across, data, 1.0, 15.0, 30.0, 10.0, BLUE, 2.0, cap="butt",
                             y_scale="log")
    px = pixels(scene)
    if axis == "y":
        px = px.transpose(1, 0, 2)
    # Width 2 about device 20 covers rows 19 and 20 (butt caps: no overhang).
    expected = box_mask(px.shape, 10, 19, 40, 21) | box_mask(px.shape, 70, 19, 100, 21)
    assert (covered(px, BLUE) == expected).all()
    assert covered(px, WHITE)[~expected].all()


def test_line_without_the_bad_value_is_continuous():
    # The same line with 31.6227766 (10^1.5, device 55) in place of the 0.
    scene = cc.Scene(120, 40)
    scene.add_line_xform([1.0, 10.0, 10 ** 1.5, 100.0, 1000.0], [5.0] * 5, 30.0, 10.0, 1.0,
                         15.0, BLUE, 2.0, cap="butt", x_scale="log")
    px = pixels(scene)
    assert (covered(px, BLUE) == box_mask(px.shape, 10, 19, 100, 21)).all()


def test_nan_splits_a_line_into_subpaths_with_their_own_caps():
    # xs 0, 2 map to 10, 30 and 6, 8 to 70, 90 (4 goes with the NaN). Square
    # caps stick out half the width at each end of every subpath: the runs
    # 10-30 and 70-90 become 9-31 and 69-91.
    scene = cc.Scene(100, 20)
    scene.add_line_xform([0.0, 2.0, 4.0, 6.0, 8.0], [0.0, 0.0, math.nan, 0.0, 0.0],
                         10.0, 10.0, 1.0, 10.0, BLUE, 2.0, cap="square")
    px = pixels(scene)
    expected = box_mask(px.shape, 9, 9, 31, 11) | box_mask(px.shape, 69, 9, 91, 11)
    assert (covered(px, BLUE) == expected).all()
    assert covered(px, WHITE)[~expected].all()


# ---- bands --------------------------------------------------------------------

@pytest.mark.parametrize("swap_axes", [False, True])
def test_band_fills_between_lo_and_hi(swap_axes):
    # seq 0..3 at a = 10, b = 10 -> 10..40; lo 1 and hi 3 at a = -10, b = 50
    # -> 40 and 20. With swap_axes the roles of the axes swap.
    seq = [0.0, 1.0, 2.0, 3.0]
    lo = [1.0, 1.0, 1.0, 1.0]
    hi = [3.0, 3.0, 3.0, 3.0]
    scene = cc.Scene(60, 60)
    if swap_axes:
        scene.add_band_xform(seq, lo, hi, -10.0, 50.0, 10.0, 10.0, RED, swap_axes=True)
    else:
        scene.add_band_xform(seq, lo, hi, 10.0, 10.0, -10.0, 50.0, RED)
    px = pixels(scene)
    if swap_axes:
        px = px.transpose(1, 0, 2)
    expected = box_mask(px.shape, 10, 20, 40, 40)
    assert (covered(px, RED) == expected).all()
    assert covered(px, WHITE)[~expected].all()


def test_band_with_varying_bounds_and_a_left_out_sample():
    # seq 0..3 -> device x 10..40; lo 1, NaN, 2, 2 -> y 40, -, 30, 30; hi 3,
    # 4, 4, 4 -> y 20, 10, 10, 10. The NaN sample of lo is left out of the
    # polygon, whose lower edge then runs straight from (10, 40) to (30, 30):
    # (10, 40) (30, 30) (40, 30) (40, 10) (30, 10) (20, 10) (10, 20).
    seq = [0.0, 1.0, 2.0, 3.0]
    lo = [1.0, math.nan, 2.0, 2.0]
    hi = [3.0, 4.0, 4.0, 4.0]
    scene = cc.Scene(60, 60)
    scene.add_band_xform(seq, lo, hi, 10.0, 10.0, -10.0, 50.0, RED)
    px = pixels(scene)
    red = covered(px, RED)
    # Column 35 lies between the flat edges y = 10 and y = 30.
    assert red[10:30, 35].all() and not red[9, 35] and not red[30, 35]
    # Column 10 starts between 20 (upper slant) and 39.5 (lower slant).
    assert red[20:39, 10].all() and not red[18, 10]
    # Column 25: the lower edge is at y 32.5 .. 32 there, so rows 10..31 are
    # inside and row 33 is outside (a sample taken as 0 would put it at 50).
    assert red[10:32, 25].all() and tuple(px[33, 25]) == WHITE
    assert covered(px, WHITE)[:, 41:].all() and covered(px, WHITE)[:, :10].all()


# ---- colormapped images -------------------------------------------------------

QUADRANT_ENTRIES = {
    # (origin_upper, flip_x): LUT entries of top-left, top-right, bottom-left, bottom-right
    (True, False): (0, 85, 170, 255),
    (False, False): (170, 255, 0, 85),
    (True, True): (85, 0, 255, 170),
    (False, True): (255, 170, 85, 0),
}


@pytest.mark.parametrize("origin_upper, flip_x", sorted(QUADRANT_ENTRIES))
@pytest.mark.parametrize("dpi, side", [
    (144.0, 20),  # 20 device pixels a cell: kept at 2 x 2 and enlarged with crisp cells
    (72.0, 16),   # 8 device pixels a cell: resampled from the data to 16 x 16
])
def test_two_by_two_heatmap_corners(origin_upper, flip_x, dpi, side):
    # Field [[0, 1], [2, 3]] over vmin 0, vmax 3: t = 0, 1/3, 2/3, 1 -> entries
    # 0, 85, 170, 255. The rectangle (5, 5, side, side) pt covers device
    # pixels 5 k .. (5 + side) k with k = dpi / 72.
    scene = cc.Scene(50, 50)
    scene.add_colormapped_image([0.0, 1.0, 2.0, 3.0], 2, 2, 0.0, 3.0, LUT, origin_upper,
                                5.0, 5.0, float(side), float(side), flip_x=flip_x)
    px = pixels(scene, dpi)
    k = round(dpi / 72)
    x0, x1 = 5 * k, (5 + side) * k
    half = (x1 - x0) // 2
    corners = [(x0, x0), (x0 + half, x0), (x0, x0 + half), (x0 + half, x0 + half)]
    for entry, (cx, cy) in zip(QUADRANT_ENTRIES[(origin_upper, flip_x)], corners):
        cell = box_mask(px.shape, cx, cy, cx + half, cy + half)
        assert (covered(px, lut_entry(entry)) == cell).all(), entry
    assert covered(px, WHITE)[~box_mask(px.shape, x0, x0, x1, x1)].all()


def test_negative_width_keeps_the_pixel_order():
    # (45, 5, -40, 40) is the rectangle (5, 5, 40, 40); the picture is not mirrored.
    def render(x, w):
        scene = cc.Scene(50, 50)
        scene.add_colormapped_image([0.0, 1.0, 2.0, 3.0], 2, 2, 0.0, 3.0, LUT, True,
                                    x, 5.0, w, 40.0)
        return pixels(scene)

    flipped = render(45.0, -40.0)
    assert (flipped == render(5.0, 40.0)).all()
    assert tuple(flipped[10, 10]) == lut_entry(0) and tuple(flipped[10, 40]) == lut_entry(85)


NAN, INF = math.nan, math.inf


@pytest.mark.parametrize("cell", [
    10,  # more than 8 times the source: kept at 4 x 3, enlarged with crisp cells
    6,   # resampled from the data to 24 x 18
])
def test_heatmap_missing_cells_are_transparent_exactly_there(cell):
    # 4 x 3 field, vmin 0, vmax 10.2 (linear): value v gets LUT entry 25 v
    # (t * 255 = v * 25, a whole number, never a rounding tie); NaN and both
    # infinities are missing.
    values = [0.0, NAN, 2.0, 3.0,
              INF, 5.0, 6.0, -INF,
              8.0, 9.0, NAN, 10.0]
    scene = cc.Scene(60, 50)
    scene.add_colormapped_image(values, 4, 3, 0.0, 10.2, LUT, True, 10.0, 10.0, 4.0 * cell,
                                3.0 * cell)
    px = pixels(scene, transparent=True)
    expected = np.zeros(px.shape, int)
    for index, v in enumerate(values):
        row, col = divmod(index, 4)
        if math.isfinite(v):
            y0, x0 = 10 + row * cell, 10 + col * cell
            expected[y0:y0 + cell, x0:x0 + cell] = lut_entry(int(25 * v))
    assert (px == expected).all()


def test_heatmap_missing_cell_shows_the_page_below_when_opaque():
    scene = cc.Scene(20, 10)
    scene.add_colormapped_image([1.0, NAN], 2, 1, 0.0, 1.0, LUT, True, 0.0, 0.0, 20.0, 10.0)
    px = pixels(scene)
    assert covered(px, lut_entry(255))[:, :10].all()
    assert covered(px, WHITE)[:, 10:].all()


def test_heatmap_log_norm():
    # Log norm over 1 .. 1000: 1, 10, 100, 1000 -> t = 0, 1/3, 2/3, 1; 0 and
    # negative values are missing.
    scene = cc.Scene(60, 10)
    scene.add_colormapped_image([1.0, 10.0, 100.0, 1000.0, 0.0, -5.0], 6, 1, 1.0, 1000.0, LUT,
                                True, 0.0, 0.0, 60.0, 10.0, norm="log")
    px = pixels(scene, transparent=True)
    for col, entry in enumerate([0, 85, 170, 255]):
        assert covered(px[:, col * 10:(col + 1) * 10], lut_entry(entry)).all()
    assert covered(px[:, 40:], CLEAR).all()


# ---- markers ------------------------------------------------------------------

def grid_points(n):
    """n data points of an 8-wide grid: x = i % 8, y = i // 8."""
    return [float(i % 8) for i in range(n)], [float(i // 8) for i in range(n)]


@pytest.mark.parametrize("count", [5, 63, 64, 70])
def test_square_markers_land_on_their_device_positions(count):
    # Data (i, j) maps to device (10 + 12 i, 100 - 12 j); a square of diameter
    # 4 covers exactly the 4 x 4 pixels around its centre. From 64 points on
    # the node is drawn through the stamp tiles.
    xs, ys = grid_points(count)
    scene = cc.Scene(110, 110)
    scene.add_markers_xform(xs, ys, 12.0, 10.0, -12.0, 100.0, "s", 4.0, BLUE)
    px = pixels(scene)
    expected = np.zeros(px.shape[:2], bool)
    for x, y in zip(xs, ys):
        cx, cy = int(10 + 12 * x), int(100 - 12 * y)
        expected |= box_mask(px.shape, cx - 2, cy - 2, cx + 2, cy + 2)
    assert (covered(px, BLUE) == expected).all()
    assert covered(px, WHITE)[~expected].all()


def test_markers_on_a_log_axis_drop_non_positive_points():
    # x 1, 10, 0, 100 on a log axis at a = 20, b = 10: device 10, 30, -, 50.
    scene = cc.Scene(60, 20)
    scene.add_markers_xform([1.0, 10.0, 0.0, 100.0], [0.0] * 4, 20.0, 10.0, 1.0, 10.0, "s",
                            4.0, BLUE, x_scale="log")
    px = pixels(scene)
    expected = np.zeros(px.shape[:2], bool)
    for cx in (10, 30, 50):
        expected |= box_mask(px.shape, cx - 2, 8, cx + 2, 12)
    assert (covered(px, BLUE) == expected).all()


def darkness_centroid(px, x0, y0, x1, y1):
    dark = (255 - px[y0:y1, x0:x1, :3]).sum(axis=-1).astype(float)
    ys, xs = np.mgrid[y0:y1, x0:x1]
    return (dark * (xs + 0.5)).sum() / dark.sum(), (dark * (ys + 0.5)).sum() / dark.sum()


@pytest.mark.parametrize("count", [8, 64])
@pytest.mark.parametrize("dpi", [72.0, 200.0])
def test_circle_markers_centred_on_sub_pixel_positions(count, dpi):
    # Circles are symmetric about their centre, so the centre of their ink is
    # the device position: b + a * x scaled by dpi / 72. Tiles place a stamp
    # within 1/16 px of it.
    k = dpi / 72
    rng = np.random.default_rng(5)
    # Grid steps of 12 device units, each point moved by up to one unit.
    xs = np.arange(count) % 8 + rng.random(count) / 12
    ys = np.arange(count) // 8 + rng.random(count) / 12
    scene = cc.Scene(110, 110)
    scene.add_markers_xform(xs, ys, 12.0, 10.0, 12.0, 10.0, "o", 5.0, (0, 0, 0, 255))
    px = pixels(scene, dpi)
    reach = math.ceil(4 * k)
    for x, y in zip(xs, ys):
        dx, dy = (10 + 12 * x) * k, (10 + 12 * y) * k
        cx, cy = darkness_centroid(px, int(dx) - reach, int(dy) - reach, int(dx) + reach + 1,
                                   int(dy) + reach + 1)
        assert abs(cx - dx) < 0.1 and abs(cy - dy) < 0.1, (x, y)
