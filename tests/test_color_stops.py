"""Colormaps from stops, the RGBA lookup table and map_colors."""

import array
import math
import threading

import numpy as np
import pytest

import _corvanth_core as cc

NAN, INF = float("nan"), float("inf")
BLACK, WHITE = (0, 0, 0), (255, 255, 255)
RED, BLUE, GREEN = (255, 0, 0), (0, 0, 255), (0, 160, 40)
SPACES = ["oklab", "lab", "linear", "srgb"]


def half_away(v):
    return int(math.floor(v) + (1 if v - math.floor(v) >= 0.5 else 0))


def to_byte(c):
    return 0 if not c > 0 else half_away(min(c, 1.0) * 255)


def lerp(a, b, w):
    return tuple(x + w * (y - x) for x, y in zip(a, b))


# --- colormap_table_from_stops ---------------------------------------------

@pytest.mark.parametrize("space", SPACES + ["unknown"])
@pytest.mark.parametrize("position", [0.0, 0.3, 1.0, -5.0, 7.0, NAN])
def test_single_stop_fills_the_table(space, position):
    table = cc.colormap_table_from_stops([(position, (12, 200, 99))], space)
    assert table == [(12, 200, 99)] * 256


def test_srgb_ramp_is_the_identity():
    assert cc.colormap_table_from_stops([(0, BLACK), (1, WHITE)], "srgb") == [
        (k, k, k) for k in range(256)]


def test_linear_midpoint_is_the_encoded_half():
    table = cc.colormap_table_from_stops([(0.0, BLACK), (1.0, WHITE)], "linear")
    assert table[128] == (188, 188, 188)
    assert table[0] == BLACK and table[255] == WHITE


def test_linear_space_reference():
    def decode(b):
        v = b / 255
        return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4

    def encode(c):
        return 12.92 * c if c <= 0.0031308 else 1.055 * c ** (1 / 2.4) - 0.055

    a, b = [decode(v) for v in RED], [decode(v) for v in GREEN]
    table = cc.colormap_table_from_stops([(0.25, RED), (0.75, GREEN)], "linear")
    for k in range(256):
        t = k / 255
        w = min(max((t - 0.25) / 0.5, 0.0), 1.0)
        expected = tuple(to_byte(encode(c)) for c in lerp(a, b, w))
        assert table[k] == expected, k


@pytest.mark.parametrize("space, forward, inverse", [
    ("lab", "srgb_to_lab", "lab_to_srgb"),
    ("oklab", "srgb_to_oklab", "oklab_to_srgb"),
])
def test_perceptual_spaces_interpolate_between_converted_stops(space, forward, inverse):
    to, back = getattr(cc, forward), getattr(cc, inverse)
    a, b = to(RED), to(BLUE)
    table = cc.colormap_table_from_stops([(0.0, RED), (1.0, BLUE)], space)
    for k in (0, 1, 64, 128, 200, 255):
        assert table[k] == back(lerp(a, b, k / 255)), k


@pytest.mark.parametrize("space", ["Lab", "LAB", "OKLAB", "sRGB", "", "linear "])
def test_unrecognised_space_is_oklab(space):
    stops = [(0, RED), (0.4, GREEN), (1, BLUE)]
    assert cc.colormap_table_from_stops(stops, space) == cc.colormap_table_from_stops(
        stops, "oklab")
    assert cc.colormap_table_from_stops(stops, space) != cc.colormap_table_from_stops(stops, "lab")


@pytest.mark.parametrize("space", SPACES)
def test_unsorted_stops_give_the_sorted_table(space):
    stops = [(0.0, RED), (0.3, GREEN), (0.8, BLUE), (1.0, WHITE)]
    shuffled = [stops[2], stops[0], stops[3], stops[1]]
    assert cc.colormap_table_from_stops(shuffled, space) == cc.colormap_table_from_stops(
        stops, space)


def test_hard_step():
    a, b = (10, 20, 30), (200, 150, 100)
    table = cc.colormap_table_from_stops([(0, a), (0.5, a), (0.5, b), (1, b)], "srgb")
    assert table[:128] == [a] * 128
    assert table[128:] == [b] * 128


@pytest.mark.parametrize("first, second", [((1, 2, 3), (250, 240, 230)),
                                           ((250, 240, 230), (1, 2, 3))])
def test_equal_positions_keep_input_order(first, second):
    p = 51 / 255  # exactly the position of entry 51
    table = cc.colormap_table_from_stops([(0, BLACK), (p, first), (p, second), (1, WHITE)], "srgb")
    assert table[51] == first
    assert table[52] != first


def test_negative_zero_sorts_before_positive_zero():
    table = cc.colormap_table_from_stops([(0.0, RED), (-0.0, BLUE), (1.0, WHITE)], "srgb")
    assert table[0] == BLUE


def test_nan_positions_sort_by_their_sign():
    ramp = [(k, k, k) for k in range(256)]
    positive_nan = math.copysign(NAN, 1.0)
    negative_nan = math.copysign(NAN, -1.0)
    assert cc.colormap_table_from_stops([(positive_nan, RED), (0, BLACK), (1, WHITE)],
                                        "srgb") == ramp
    table = cc.colormap_table_from_stops([(negative_nan, RED), (0, BLACK), (1, WHITE)], "srgb")
    assert table[0] == RED and table[1:] == ramp[1:]


def test_positions_outside_the_unit_range_shape_the_inside():
    table = cc.colormap_table_from_stops([(-1.0, BLACK), (2.0, WHITE)], "srgb")
    for k in range(256):
        v = to_byte((k / 255 + 1) / 3)
        assert table[k] == (v, v, v), k


def test_infinite_positions_do_not_fail():
    table = cc.colormap_table_from_stops([(-INF, RED), (INF, BLUE)], "oklab")
    assert len(table) == 256


def test_empty_stops_is_a_value_error():
    with pytest.raises(ValueError, match="^table_from_stops needs at least one stop$"):
        cc.colormap_table_from_stops([], "oklab")


@pytest.mark.parametrize("stops, error", [
    ("abc", TypeError),
    (5, TypeError),
    ([[0, (0, 0, 0)]], TypeError),
    ([(0, (0, 0, 0), 1)], TypeError),
    ([(0,)], TypeError),
    ([("x", (0, 0, 0))], TypeError),
    ([(0, [0, 0, 0])], TypeError),
    ([(0, (0, 0))], TypeError),
    ([(0, (0, 0, 256))], OverflowError),
    ([(0, (0, -1, 0))], OverflowError),
])
def test_bad_stops(stops, error):
    with pytest.raises(error) as info:
        cc.colormap_table_from_stops(stops, "srgb")
    if error is TypeError:
        assert str(info.value).startswith("argument 'stops': ")


def test_bad_space_type():
    with pytest.raises(TypeError, match="^argument 'space': "):
        cc.colormap_table_from_stops([(0, RED)], None)


# --- colormap_rgba_lut -----------------------------------------------------

@pytest.mark.parametrize("alpha, byte", [
    (1.0, 255), (0.0, 0), (0.5, 128), (2.0, 255), (-1.0, 0), (NAN, 0), (INF, 255), (-INF, 0),
    (0.2, 51), (1 / 255, 1), (0.0019, 0), (0.002, 1), (True, 255),
])
def test_lut_alpha(alpha, byte):
    lut = cc.colormap_rgba_lut(cc.colormap_table("viridis"), alpha)
    assert lut[3::4] == bytes([byte]) * 256


def test_lut_layout():
    table = [(i, 255 - i, (7 * i) % 256) for i in range(256)]
    lut = cc.colormap_rgba_lut(table, 1.0)
    assert type(lut) is bytes and len(lut) == 1024
    assert [tuple(lut[4 * i:4 * i + 3]) for i in range(256)] == table


@pytest.mark.parametrize("size", [0, 1, 255, 257, 512])
def test_lut_needs_256_entries(size):
    with pytest.raises(ValueError, match="^colormap_rgba_lut needs exactly 256 entries$"):
        cc.colormap_rgba_lut([(0, 0, 0)] * size, 1.0)


@pytest.mark.parametrize("table, alpha, name", [
    ([(0, 0, 0)] * 255 + [[0, 0, 0]], 1.0, "table"),
    ([(0, 0, 0)] * 255 + [(0, 0)], 1.0, "table"),
    ("x" * 256, 1.0, "table"),
    ([(0, 0, 0)] * 256, "1.0", "alpha"),
    ([(0, 0, 0)] * 256, None, "alpha"),
])
def test_lut_bad_arguments(table, alpha, name):
    with pytest.raises(TypeError, match=f"^argument '{name}': "):
        cc.colormap_rgba_lut(table, alpha)


# --- map_colors ------------------------------------------------------------

LUT = bytes(b for i in range(256) for b in (i, 255 - i, (3 * i) % 256, 200))
ENTRIES = [tuple(LUT[4 * i:4 * i + 4]) for i in range(256)]
CLEAR = (0, 0, 0, 0)


def scale_reference(norm):
    """The norm's forward transform, written from the scale rules."""
    with np.errstate(all="ignore"):
        if norm == "log":
            return lambda v: np.where(v > 0, np.log10(np.where(v > 0, v, 1.0)), np.nan)
        if norm == "logit":
            inside = lambda v: (v > 0) & (v < 1)  # noqa: E731
            return lambda v: np.where(inside(v), np.log10(np.where(inside(v), v, 0.5) /
                                                          (1 - np.where(inside(v), v, 0.5))),
                                      np.nan)
        if norm.startswith("symlog"):
            h = 1.0
            if norm.startswith("symlog:"):
                try:
                    h = float(norm[7:])
                except ValueError:
                    h = 1.0
                if not (math.isfinite(h) and h > 0):
                    h = 1.0

            def symlog(v):
                v = np.asarray(v, dtype=float)
                m = np.abs(v)
                safe = np.where(m > h, m, h)
                out = np.sign(v) * h * (np.log(safe / h) / 2.302585092994046 + 1.1111111111111112)
                return np.where(m <= h, v * 1.1111111111111112, np.where(np.isnan(v), np.nan, out))
            return symlog
        return lambda v: np.asarray(v, dtype=float)


def map_reference(values, vmin, vmax, norm):
    transform = scale_reference(norm)
    with np.errstate(all="ignore"):
        lo, hi = float(transform(np.array(vmin))), float(transform(np.array(vmax)))
        span = hi - lo if lo < hi else 1.0
        s = transform(np.asarray(values, dtype=float))
        f = (s - lo) / span
        f = np.where(f > 0, f, 0.0)
        f = np.where(f < 1, f, 1.0)
        scaled = f.astype(np.float32) * np.float32(255)
        whole = np.floor(scaled)
        index = (whole + (scaled - whole >= 0.5)).astype(int)
    return [ENTRIES[i] if np.isfinite(v) else CLEAR for i, v in zip(index, s)]


@pytest.mark.parametrize("norm, vmin, vmax", [
    ("linear", 0.0, 1.0), ("linear", -3.0, 7.0), ("linear", 5.0, 5.0), ("linear", 9.0, 1.0),
    ("log", 0.01, 100.0), ("log", 0.0, 10.0), ("log", -1.0, 10.0), ("logit", 0.05, 0.95),
    ("symlog", -50.0, 50.0), ("symlog:0.5", -20.0, 80.0), ("symlog:abc", -5.0, 5.0),
    ("LOG", 0.0, 1.0), ("log:2", 0.0, 1.0), ("", 0.0, 1.0), ("linear", NAN, 1.0),
])
def test_map_colors_matches_reference(norm, vmin, vmax):
    rng = np.random.default_rng(7)
    values = np.concatenate([
        rng.uniform(-10, 110, 2000), rng.uniform(-1, 2, 2000), np.logspace(-4, 3, 500),
        [NAN, INF, -INF, 0.0, -0.0, 1.0, vmin, vmax, 0.5, 1e300, -1e300, 5e-324]])
    assert cc.map_colors(values, LUT, vmin, vmax, norm) == map_reference(values, vmin, vmax, norm)


def test_map_colors_edges():
    got = cc.map_colors([NAN, INF, -INF, 2.0, 6.0, 1.0, 10.0], LUT, 2.0, 6.0, "linear")
    assert got == [CLEAR, CLEAR, CLEAR, ENTRIES[0], ENTRIES[255], ENTRIES[0], ENTRIES[255]]


def test_equal_limits_use_a_span_of_one():
    got = cc.map_colors([3.0, 3.5, 4.0, 10.0], LUT, 3.0, 3.0, "linear")
    assert got == [ENTRIES[0], ENTRIES[128], ENTRIES[255], ENTRIES[255]]


def test_log_with_non_positive_vmin_maps_every_positive_value_to_entry_0():
    got = cc.map_colors([0.5, 10.0, 1e9, 0.0, -3.0], LUT, 0.0, 100.0, "log")
    assert got == [ENTRIES[0]] * 3 + [CLEAR, CLEAR]


def test_symlog_threshold_from_the_norm_name():
    # With threshold 2.5, 2.5 is the top of the linear segment: 2.5 * 10/9.
    lo, hi = 0.0, 2.5 * 1.1111111111111112
    got = cc.map_colors([2.5], LUT, 0.0, 2.5, "symlog:2.5")
    assert got == [ENTRIES[255]]
    got = cc.map_colors([1.25], LUT, 0.0, 2.5, "symlog:2.5")
    assert got == [ENTRIES[half_away(float(np.float32((1.25 * 1.1111111111111112 - lo) / hi))
                                     * 255)]]


def test_results_are_rgba_tuples_of_int():
    got = cc.map_colors([0.25], LUT, 0.0, 1.0, "linear")
    assert type(got) is list and type(got[0]) is tuple and len(got[0]) == 4
    assert all(type(v) is int for v in got[0])
    assert cc.map_colors([], LUT, 0.0, 1.0, "linear") == []


@pytest.mark.parametrize("values", [
    [0.0, 0.25, 1.0], np.array([0.0, 0.25, 1.0]), array.array("d", [0.0, 0.25, 1.0]),
    np.array([0, 0.25, 1], dtype=np.float32), np.array([0.0, 9.0, 0.25, 9.0, 1.0])[::2],
    (0, 0.25, 1),
])
def test_value_containers(values):
    assert cc.map_colors(values, LUT, 0.0, 1.0, "linear") == [ENTRIES[0], ENTRIES[64], ENTRIES[255]]


def test_lut_containers():
    for lut in (bytearray(LUT), list(LUT), memoryview(LUT), np.frombuffer(LUT, dtype=np.uint8)):
        assert cc.map_colors([1.0], lut, 0.0, 1.0, "linear") == [ENTRIES[255]]


@pytest.mark.parametrize("size", [0, 4, 1020, 1023])
def test_short_lut_is_a_value_error_naming_lut(size):
    with pytest.raises(ValueError, match="lut"):
        cc.map_colors([0.5, 1.0], LUT[:size], 0.0, 1.0, "linear")


def test_longer_lut_reads_its_first_1024_bytes():
    assert cc.map_colors([1.0], LUT + b"\xff" * 8, 0.0, 1.0, "linear") == [ENTRIES[255]]


@pytest.mark.parametrize("args, name", [
    (("abc", LUT, 0.0, 1.0, "linear"), "values"),
    (([0.0, "x"], LUT, 0.0, 1.0, "linear"), "values"),
    (([0.0], "abc", 0.0, 1.0, "linear"), "lut"),
    (([0.0], LUT, "0", 1.0, "linear"), "vmin"),
    (([0.0], LUT, 0.0, None, "linear"), "vmax"),
    (([0.0], LUT, 0.0, 1.0, None), "norm"),
])
def test_map_colors_argument_errors(args, name):
    with pytest.raises(TypeError, match=f"^argument '{name}': "):
        cc.map_colors(*args)


def test_map_colors_lut_item_out_of_range():
    with pytest.raises(OverflowError):
        cc.map_colors([0.0], [0] * 1023 + [256], 0.0, 1.0, "linear")


def test_map_colors_from_several_threads():
    values = np.linspace(-1.0, 2.0, 50_000)
    expected = map_reference(values, 0.0, 1.0, "linear")
    results = [None] * 4

    def work(i):
        results[i] = cc.map_colors(values, LUT, 0.0, 1.0, "linear")

    threads = [threading.Thread(target=work, args=(i,)) for i in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert all(r == expected for r in results)
