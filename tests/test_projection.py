"""The orthographic 3D camera: cube_screen_bbox and project3d."""

import math

import numpy as np
import pytest

import _corvanth_core as cc


def camera(elev, azim):
    """View, right and up vectors of the camera, worked out with numpy."""
    e, a = np.radians(elev), np.radians(azim)
    v = np.array([np.cos(e) * np.cos(a), np.cos(e) * np.sin(a), np.sin(e)])
    v = v / np.linalg.norm(v)
    r = np.cross([0.0, 0.0, 1.0], v)
    if r @ r < 1e-12:
        r = np.array([1.0, 0.0, 0.0])
    r = r / np.linalg.norm(r)
    return v, r, np.cross(v, r)


BOX = dict(xmin=-2.0, xspan=4.0, ymin=10.0, yspan=5.0, zmin=0.0, zspan=0.5)
SCREEN = dict(ccx=300.0, ccy=200.0, scx=0.1, scy=-0.05, scale=250.0)


def project(xs, ys, zs, elev, azim, box=BOX, screen=SCREEN):
    return cc.project3d(xs, ys, zs, elev, azim, *box.values(), *screen.values())


def test_straight_ahead_camera():
    # elev 0, azim 0: v = (1, 0, 0), r = (0, 1, 0), u = (0, 0, 1).
    x, y, depth = project([0.0], [12.5], [0.25], 0, 0)
    assert x == [SCREEN["ccx"] - SCREEN["scx"] * SCREEN["scale"]]
    assert y == [SCREEN["ccy"] + SCREEN["scy"] * SCREEN["scale"]]
    assert depth == [0.0]
    # The far corner along each axis: x goes into depth, y to screen x, z to screen up.
    x, y, depth = project([2.0], [15.0], [0.5], 0, 0)
    assert depth == [0.5]
    assert x[0] == pytest.approx(300 + (0.5 - 0.1) * 250)
    assert y[0] == pytest.approx(200 - (0.5 + 0.05) * 250)


def test_cube_bbox_straight_ahead():
    assert cc.cube_screen_bbox(0, 0) == (-0.5, 0.5, -0.5, 0.5)


@pytest.mark.parametrize("elev, azim", [(30, -60), (-20, 135), (89.9, 10), (0, 90), (45, 45), (-90, 0)])
def test_cube_bbox_matches_the_corner_extent(elev, azim):
    _, r, u = camera(elev, azim)
    half_x = 0.5 * np.abs(r).sum()
    half_y = 0.5 * np.abs(u).sum()
    assert cc.cube_screen_bbox(elev, azim) == pytest.approx((-half_x, half_x, -half_y, half_y), abs=1e-12)


@pytest.mark.parametrize("azim", [0, 37, -120, 400])
def test_looking_straight_down_uses_the_x_axis_as_right(azim):
    # Screen x of a point is then its normalised x, whatever the azimuth.
    x, _, _ = project([1.0], [11.0], [0.1], 90, azim)
    p_x = (1.0 - BOX["xmin"]) / BOX["xspan"] - 0.5
    assert x[0] == pytest.approx(SCREEN["ccx"] + (p_x - SCREEN["scx"]) * SCREEN["scale"], abs=1e-9)
    min_x, max_x, _, _ = cc.cube_screen_bbox(90, azim)
    assert (min_x, max_x) == pytest.approx((-0.5, 0.5), abs=1e-12)


def test_random_points_match_numpy():
    rng = np.random.default_rng(3)
    xs, ys, zs = rng.uniform(-3, 3, 50), rng.uniform(9, 16, 50), rng.uniform(-1, 1, 50)
    for elev, azim in [(30, -60), (-75, 200), (12.5, 0.5)]:
        v, r, u = camera(elev, azim)
        p = np.stack(
            [
                (xs - BOX["xmin"]) / BOX["xspan"] - 0.5,
                (ys - BOX["ymin"]) / BOX["yspan"] - 0.5,
                (zs - BOX["zmin"]) / BOX["zspan"] - 0.5,
            ],
            axis=1,
        )
        want_x = SCREEN["ccx"] + (p @ r - SCREEN["scx"]) * SCREEN["scale"]
        want_y = SCREEN["ccy"] - (p @ u - SCREEN["scy"]) * SCREEN["scale"]
        x, y, depth = project(xs, ys, zs, elev, azim)
        assert x == pytest.approx(want_x, abs=1e-9)
        assert y == pytest.approx(want_y, abs=1e-9)
        assert depth == pytest.approx(p @ v, abs=1e-12)


def test_outputs_follow_the_shortest_array():
    result = project([1.0, 2.0, 3.0], [11.0, 12.0], [0.1, 0.2, 0.3, 0.4, 0.5], 30, 40)
    assert type(result) is tuple and [len(part) for part in result] == [2, 2, 2]
    assert all(type(part) is list for part in result)
    assert project([], [], [], 30, 40) == ([], [], [])


def test_zero_span_and_nan_input_propagate():
    box = dict(BOX, xspan=0.0)
    x, y, depth = project([1.0, -2.0], [11.0, 11.0], [0.1, 0.1], 30, 40, box=box)
    assert not math.isfinite(x[0]) and not math.isfinite(depth[0])
    assert all(math.isnan(v) for v in (x[1], y[1], depth[1]))  # (0 / 0) is NaN
    x, y, depth = project([math.nan], [11.0], [0.1], 30, 40)
    assert math.isnan(x[0]) and math.isnan(y[0]) and math.isnan(depth[0])


@pytest.mark.parametrize("elev, azim", [(math.nan, 0), (0, math.inf), (math.nan, math.nan)])
def test_non_finite_angles_give_nan_not_an_error(elev, azim):
    assert all(math.isnan(v) for v in cc.cube_screen_bbox(elev, azim))
    x, y, depth = project([1.0], [11.0], [0.1], elev, azim)
    assert math.isnan(x[0]) and math.isnan(y[0])


@pytest.mark.parametrize(
    "call, error, text",
    [
        (lambda: cc.cube_screen_bbox("a", 0), TypeError, "argument 'elev': "),
        (lambda: cc.project3d([1], [1], "z", *[0.0] * 13), TypeError, "argument 'zs': "),
        (lambda: cc.project3d([1], [1], [1], *[0.0] * 12, None), TypeError, "argument 'scale': "),
        (lambda: cc.project3d([1], [1], [1], *[0.0] * 12), TypeError, "scale"),
    ],
)
def test_arguments_that_do_not_convert(call, error, text):
    with pytest.raises(error) as info:
        call()
    assert text in str(info.value)
