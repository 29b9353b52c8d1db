"""Colour-space conversions: reference values, round trips, clamps, NaN and
bad arguments, with colour-science as an independent reference for CIELAB
and CAM16-UCS."""

import itertools
import math
import warnings

import numpy as np
import pytest

import _corvanth_core as cc

colour = pytest.importorskip("colour")

NAN, INF = float("nan"), float("inf")

BYTE_FUNCTIONS = {
    "srgb_to_linear": "rgb", "srgb_to_xyz": "rgb", "srgb_to_lab": "rgb",
    "srgb_to_oklab": "rgb", "srgb_to_oklch": "rgb", "srgb_to_cam16ucs": "rgb",
}
FLOAT_FUNCTIONS = {
    "linear_to_srgb": "rgb", "xyz_to_srgb": "xyz", "lab_to_srgb": "lab",
    "oklab_to_srgb": "lab", "oklch_to_srgb": "lch", "cam16ucs_to_srgb": "ucs",
}

# A coarse grid of in-gamut colours, corners included.
GRID = list(itertools.product((0, 1, 37, 90, 128, 200, 254, 255), repeat=3))

SRGB_TO_XYZ = [
    [0.4124564, 0.3575761, 0.1804375],
    [0.2126729, 0.7151522, 0.0721750],
    [0.0193339, 0.1191920, 0.9503041],
]
D65 = (0.95047, 1.0, 1.08883)


def decode(byte):
    v = byte / 255
    return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4


def encode_byte(c):
    e = 12.92 * c if c <= 0.0031308 else 1.055 * c ** (1 / 2.4) - 0.055
    if not e > 0:
        return 0
    v = min(e, 1.0) * 255
    return int(math.floor(v) + (1 if v - math.floor(v) >= 0.5 else 0))


def xyz_of(rgb):
    lin = [decode(b) for b in rgb]
    return [sum(m * c for m, c in zip(row, lin)) for row in SRGB_TO_XYZ]


@pytest.mark.parametrize("function, rgb, expected, tol", [
    ("srgb_to_lab", (255, 0, 0), (53.2408, 80.0925, 67.2032), 1e-4),
    ("srgb_to_oklab", (255, 0, 0), (0.627955, 0.224863, 0.125846), 1e-6),
    ("srgb_to_oklch", (255, 0, 0), (0.627955, 0.257683, 29.234), 1e-3),
    ("srgb_to_cam16ucs", (255, 0, 0), (59.39, 51.81, 27.41), 0.01),
    ("srgb_to_cam16ucs", (0, 128, 255), (57.56, 37.89, 263.97), 0.01),
    ("srgb_to_cam16ucs", (255, 255, 255), (100.0, 1.86, 209.5), 0.05),
    ("srgb_to_lab", (255, 255, 255), (100.0, 0.0, 0.0), 1e-4),
])
def test_reference_values(function, rgb, expected, tol):
    got = getattr(cc, function)(rgb)
    assert type(got) is tuple and all(type(v) is float for v in got)
    assert got == pytest.approx(expected, abs=tol)


@pytest.mark.parametrize("function", sorted(BYTE_FUNCTIONS))
def test_black_is_zero_in_every_space(function):
    assert getattr(cc, function)((0, 0, 0)) == (0.0, 0.0, 0.0)


def test_white_xyz_is_exactly_the_clamped_white_point():
    assert cc.srgb_to_xyz((255, 255, 255)) == D65


def test_white_lightness_is_clamped_to_100():
    assert cc.srgb_to_lab((255, 255, 255))[0] == 100.0


def test_srgb_decode_matches_formula_for_every_byte():
    for k in range(256):
        got = cc.srgb_to_linear((k, k, 255 - k))
        assert got == pytest.approx((decode(k), decode(k), decode(255 - k)), rel=1e-14, abs=1e-300)


@pytest.mark.parametrize("linear, expected", [
    ((0.0, 1.0, 0.5), (0, 255, encode_byte(0.5))),
    ((-0.5, 2.0, 0.002), (0, 255, encode_byte(0.002))),
    ((NAN, INF, -INF), (0, 255, 0)),
    ((0.0031308, 0.0031309, 0.214), tuple(encode_byte(c) for c in (0.0031308, 0.0031309, 0.214))),
])
def test_linear_to_srgb_encodes_clips_and_maps_nan_to_zero(linear, expected):
    assert cc.linear_to_srgb(linear) == expected


def test_linear_round_trip_is_exact_for_every_byte():
    for k in range(256):
        assert cc.linear_to_srgb(cc.srgb_to_linear((k, 0, 255))) == (k, 0, 255)


def test_xyz_matches_the_matrix_and_round_trips():
    for rgb in GRID:
        x, y, z = xyz_of(rgb)
        expected = (min(max(x, 0), D65[0]), min(max(y, 0), 1.0), min(max(z, 0), D65[2]))
        assert cc.srgb_to_xyz(rgb) == pytest.approx(expected, abs=1e-12)
        assert cc.xyz_to_srgb(cc.srgb_to_xyz(rgb)) == pytest.approx(rgb, abs=1)


def test_xyz_to_srgb_takes_the_input_unclamped():
    # Far outside the white's box the matrix still applies, then each channel clips.
    assert cc.xyz_to_srgb((2.0, 2.0, 2.0)) == (255, 255, 255)
    assert cc.xyz_to_srgb((-1.0, -1.0, -1.0)) == (0, 0, 0)
    assert cc.xyz_to_srgb(D65) == (255, 255, 255)


def test_cielab_matches_colour_science_over_a_grid():
    white = colour.XYZ_to_xy(np.array(D65))
    for rgb in GRID:
        expected = colour.XYZ_to_Lab(np.array(xyz_of(rgb)), white)
        got = cc.srgb_to_lab(rgb)
        assert got == pytest.approx(tuple(expected), abs=1e-4)
        assert 0 <= got[0] <= 100 and -128 <= got[1] <= 127 and -128 <= got[2] <= 127


def cam16ucs_reference(rgb):
    """(J', a', b') by colour-science under the fixed viewing conditions."""
    xyz = np.clip(np.array(xyz_of(rgb)), 0, D65) * 100
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        appearance = colour.XYZ_to_CAM16(
            xyz, np.array([95.047, 100.0, 108.883]), 40.0, 20.0,
            colour.appearance.VIEWING_CONDITIONS_CAM16["Average"], discount_illuminant=False)
        return colour.JMh_CAM16_to_CAM16UCS(np.array([appearance.J, appearance.M, appearance.h]))


def unrolled(ucs):
    j, m, h = ucs
    return (j, m * math.cos(math.radians(h)), m * math.sin(math.radians(h)))


def test_cam16ucs_matches_colour_science_over_a_grid():
    for rgb in GRID:
        if rgb == (0, 0, 0):
            continue  # colour-science gives NaN hue for black
        got = cc.srgb_to_cam16ucs(rgb)
        assert unrolled(got) == pytest.approx(tuple(cam16ucs_reference(rgb)), abs=1e-6)
        assert 0 <= got[0] <= 100 and got[1] >= 0 and 0 <= got[2] < 360


@pytest.mark.parametrize("forward, inverse", [
    ("srgb_to_lab", "lab_to_srgb"),
    ("srgb_to_oklab", "oklab_to_srgb"),
    ("srgb_to_oklch", "oklch_to_srgb"),
    ("srgb_to_cam16ucs", "cam16ucs_to_srgb"),
])
def test_round_trips_within_one_step(forward, inverse):
    to, back = getattr(cc, forward), getattr(cc, inverse)
    for rgb in GRID:
        got = back(to(rgb))
        assert all(abs(a - b) <= 1 for a, b in zip(got, rgb)), (rgb, got)


def test_oklab_matches_colour_science_over_a_grid():
    for rgb in GRID:
        expected = colour.XYZ_to_Oklab(np.array(xyz_of(rgb)))
        # colour-science goes through XYZ with its own matrix: agreement to
        # about 1e-4 is what the two published matrix pairs allow.
        assert cc.srgb_to_oklab(rgb) == pytest.approx(tuple(expected), abs=2e-4)


@pytest.mark.parametrize("grey", [0, 1, 50, 128, 200, 255])
def test_oklch_of_grey_has_no_chroma_and_a_hue_in_range(grey):
    lightness, chroma, hue = cc.srgb_to_oklch((grey, grey, grey))
    assert chroma < 1e-6
    assert 0.0 <= hue < 360.0
    assert lightness == cc.srgb_to_oklab((grey, grey, grey))[0]


def test_oklch_hue_of_black_is_zero():
    assert cc.srgb_to_oklch((0, 0, 0)) == (0.0, 0.0, 0.0)


def test_oklch_is_oklab_in_polar_form():
    for rgb in GRID[::7]:
        lightness, a, b = cc.srgb_to_oklab(rgb)
        got = cc.srgb_to_oklch(rgb)
        assert got[0] == lightness
        assert got[1] == pytest.approx(math.hypot(a, b), abs=1e-15)
        if got[1] > 1e-6:
            assert got[2] == pytest.approx(math.degrees(math.atan2(b, a)) % 360, abs=1e-9)


@pytest.mark.parametrize("lch, same_as", [
    ((0.6, -0.2, 40.0), (0.6, 0.0, 40.0)),    # negative chroma is none
    ((0.6, NAN, 40.0), (0.6, 0.0, 40.0)),
    ((0.6, 0.1, 400.0), (0.6, 0.1, 40.0)),    # hue wraps
    ((0.6, 0.1, -320.0), (0.6, 0.1, 40.0)),
])
def test_oklch_to_srgb_rules(lch, same_as):
    assert cc.oklch_to_srgb(lch) == cc.oklch_to_srgb(same_as)


@pytest.mark.parametrize("function, value, expected", [
    ("oklab_to_srgb", (2.0, 0.0, 0.0), (255, 255, 255)),
    ("oklab_to_srgb", (NAN, 0.0, 0.0), (0, 0, 0)),
    ("lab_to_srgb", (NAN, NAN, NAN), (0, 0, 0)),
    ("lab_to_srgb", (100.0, 0.0, 0.0), (255, 255, 255)),
    ("cam16ucs_to_srgb", (0.0, 50.0, 120.0), (0, 0, 0)),
    ("cam16ucs_to_srgb", (0.0, NAN, NAN), (0, 0, 0)),
    ("cam16ucs_to_srgb", (NAN, 10.0, 10.0), (0, 0, 0)),
    ("cam16ucs_to_srgb", (250.0, 10.0, 10.0), (0, 0, 0)),  # J' beyond 1.7 / 0.007
    ("linear_to_srgb", (NAN, NAN, NAN), (0, 0, 0)),
])
def test_inverse_edge_values(function, value, expected):
    assert getattr(cc, function)(value) == expected


def test_cam16ucs_inverse_hue_wraps():
    ucs = cc.srgb_to_cam16ucs((200, 30, 90))
    for turn in (-720.0, -360.0, 360.0, 1080.0):
        assert cc.cam16ucs_to_srgb((ucs[0], ucs[1], ucs[2] + turn)) == (200, 30, 90)


@pytest.mark.parametrize("function", sorted(FLOAT_FUNCTIONS))
@pytest.mark.parametrize("value", [
    (NAN, NAN, NAN), (INF, INF, INF), (-INF, -INF, -INF), (INF, -INF, NAN),
    (1e308, -1e308, 1e308), (0.5, INF, 0.5), (5e-324, 0.0, -0.0),
])
def test_non_finite_input_never_raises(function, value):
    got = getattr(cc, function)(value)
    assert type(got) is tuple and len(got) == 3
    assert all(type(v) is int and 0 <= v <= 255 for v in got)


def test_cam16ucs_distance():
    assert cc.cam16ucs_distance((10, 200, 30), (10, 200, 30)) == 0.0
    pairs = [((255, 0, 0), (0, 0, 255)), ((0, 0, 0), (255, 255, 255)), ((30, 140, 90), (32, 140, 90))]
    for a, b in pairs:
        expected = math.dist(cam16ucs_reference(a) if a != (0, 0, 0) else (0, 0, 0),
                             cam16ucs_reference(b))
        assert cc.cam16ucs_distance(a, b) == pytest.approx(expected, rel=1e-9)
        assert cc.cam16ucs_distance(b, a) == cc.cam16ucs_distance(a, b)


@pytest.mark.parametrize("function, name", sorted(BYTE_FUNCTIONS.items()))
@pytest.mark.parametrize("bad, error, message", [
    ([1, 2, 3], TypeError, "argument '{}': "),
    ((1, 2), TypeError, "argument '{}': expected tuple of length 3, but got tuple of length 2"),
    ((1, 2, 3, 4), TypeError, "argument '{}': expected tuple of length 3, but got tuple of length 4"),
    ((256, 0, 0), OverflowError, ""),
    ((-1, 0, 0), OverflowError, ""),
    ((1.0, 2, 3), TypeError, "argument '{}': "),
    (("a", 2, 3), TypeError, "argument '{}': "),
    ("abc", TypeError, "argument '{}': "),
    (None, TypeError, "argument '{}': "),
])
def test_byte_argument_errors(function, name, bad, error, message):
    with pytest.raises(error) as info:
        getattr(cc, function)(bad)
    assert str(info.value).startswith(message.format(name))


@pytest.mark.parametrize("function, name", sorted(FLOAT_FUNCTIONS.items()))
@pytest.mark.parametrize("bad, message", [
    ([0.1, 0.2, 0.3], "argument '{}': "),
    ((0.1, 0.2), "argument '{}': expected tuple of length 3, but got tuple of length 2"),
    ((0.1, "x", 0.3), "argument '{}': "),
    ((0.1, None, 0.3), "argument '{}': "),
])
def test_float_argument_errors(function, name, bad, message):
    with pytest.raises(TypeError) as info:
        getattr(cc, function)(bad)
    assert str(info.value).startswith(message.format(name))


def test_float_arguments_take_ints_and_number_likes():
    assert cc.lab_to_srgb((100, 0, 0)) == cc.lab_to_srgb((100.0, 0.0, 0.0))
    assert cc.oklab_to_srgb((np.float32(0.5), np.int64(0), 0)) == cc.oklab_to_srgb((0.5, 0.0, 0.0))


def test_distance_argument_errors_name_the_argument():
    with pytest.raises(TypeError, match="^argument 'b': "):
        cc.cam16ucs_distance((0, 0, 0), [0, 0, 0])
    with pytest.raises(OverflowError):
        cc.cam16ucs_distance((0, 0, 300), (0, 0, 0))
