"""The data-to-device fast paths, markers and colormapped images through the
Python surface: signatures, argument conversion, and bad input that must be
accepted quietly (never a crash)."""

import array
import inspect
import math

import numpy as np
import pytest

import _corvanth_core as cc

BLACK = (0, 0, 0, 255)
LUT = bytes(range(256)) * 4  # 1024 bytes

# Minimal valid positional arguments of each call.
BASE = {
    "add_line_xform": dict(xs=[0.0, 1.0, 2.0], ys=[0.0, 1.0, 0.0], ax=1.0, bx=0.0, ay=1.0, by=0.0,
                           stroke_color=BLACK),
    "add_band_xform": dict(seq=[0.0, 1.0], lo=[0.0, 0.0], hi=[1.0, 1.0], ax=1.0, bx=0.0, ay=1.0,
                           by=0.0, fill_color=BLACK),
    "add_markers_xform": dict(xs=[1.0, 2.0], ys=[1.0, 2.0], ax=1.0, bx=0.0, ay=1.0, by=0.0,
                              marker="o", diameter=5.0, fill_color=BLACK),
    "add_markers_xform_colored": dict(xs=[1.0, 2.0], ys=[1.0, 2.0], ax=1.0, bx=0.0, ay=1.0,
                                      by=0.0, marker="o", diameter=5.0,
                                      colors=[BLACK, (255, 0, 0, 255)]),
    "add_colormapped_image": dict(values=[0.0, 1.0, 2.0, 3.0], width=2, height=2, vmin=0.0,
                                  vmax=3.0, lut=LUT, origin_upper=True, x=0.0, y=0.0, w=10.0,
                                  h=10.0),
}


def call(scene, method, **changes):
    kwargs = dict(BASE[method])
    kwargs.update(changes)
    return getattr(scene, method)(**kwargs)


@pytest.mark.parametrize("method, parameters", [
    ("add_line_xform", 'xs, ys, ax, bx, ay, by, stroke_color, stroke_width=1.0, dash=None, '
                       'cap="round", join="round", simplify=True, simplify_threshold=0.1, '
                       'x_scale="linear", y_scale="linear"'),
    ("add_band_xform", 'seq, lo, hi, ax, bx, ay, by, fill_color, swap_axes=False, '
                       'x_scale="linear", y_scale="linear"'),
    ("add_markers_xform", 'xs, ys, ax, bx, ay, by, marker, diameter, fill_color, '
                          'edge_color=None, edge_width=1.0, x_scale="linear", y_scale="linear"'),
    ("add_markers_xform_colored", 'xs, ys, ax, bx, ay, by, marker, diameter, colors, '
                                  'edge_color=None, edge_width=1.0, x_scale="linear", '
                                  'y_scale="linear"'),
    ("add_colormapped_image", 'values, width, height, vmin, vmax, lut, origin_upper, x, y, w, h, '
                              'norm="linear", flip_x=False'),
])
def test_signature(scene, method, parameters):
    expected = inspect.signature(eval(f"lambda {parameters}: None"))
    assert inspect.signature(getattr(scene, method)) == expected


def test_all_calls_accept_valid_arguments_by_position(scene):
    for method, kwargs in BASE.items():
        assert getattr(scene, method)(*kwargs.values()) is None


@pytest.mark.parametrize("method, changes, error, message", [
    ("add_line_xform", dict(xs="0123"), TypeError, "argument 'xs': "),
    ("add_line_xform", dict(ys=None), TypeError, "argument 'ys': "),
    ("add_line_xform", dict(ys=[1.0, "a"]), TypeError, "argument 'ys': "),
    ("add_line_xform", dict(ax="1"), TypeError, "argument 'ax': "),
    ("add_line_xform", dict(stroke_color=[0, 0, 0, 255]), TypeError, "argument 'stroke_color': "),
    ("add_line_xform", dict(stroke_color=(0, 0, 0)), TypeError,
     "argument 'stroke_color': expected tuple of length 4, but got tuple of length 3"),
    ("add_line_xform", dict(stroke_color=(0, 0, 0, 256)), OverflowError, ""),
    ("add_line_xform", dict(dash="12"), TypeError, "argument 'dash': "),
    ("add_line_xform", dict(simplify=1), TypeError, "argument 'simplify': "),
    ("add_line_xform", dict(x_scale=None), TypeError, "argument 'x_scale': "),
    ("add_band_xform", dict(hi=3.0), TypeError, "argument 'hi': "),
    ("add_band_xform", dict(swap_axes=0), TypeError, "argument 'swap_axes': "),
    ("add_band_xform", dict(fill_color=None), TypeError, "argument 'fill_color': "),
    ("add_markers_xform", dict(marker=None), TypeError, "argument 'marker': "),
    ("add_markers_xform", dict(edge_color=(1, 2, 3)), TypeError, "argument 'edge_color': "),
    ("add_markers_xform", dict(diameter="5"), TypeError, "argument 'diameter': "),
    ("add_markers_xform_colored", dict(colors="red"), TypeError, "argument 'colors': "),
    ("add_markers_xform_colored", dict(colors=[BLACK, (1, 2, 3)]), TypeError,
     "argument 'colors': "),
    ("add_markers_xform_colored", dict(colors=[(0, 0, -1, 0)]), OverflowError, ""),
    ("add_colormapped_image", dict(width=-1), OverflowError, ""),
    ("add_colormapped_image", dict(height=2 ** 32), OverflowError,
     "out of range integral type conversion attempted"),
    ("add_colormapped_image", dict(width=2.0), TypeError, "argument 'width': "),
    ("add_colormapped_image", dict(lut="x" * 1024), TypeError, "argument 'lut': "),
    ("add_colormapped_image", dict(lut=[0] * 1023 + [256]), OverflowError, ""),
    ("add_colormapped_image", dict(origin_upper=1), TypeError, "argument 'origin_upper': "),
    ("add_colormapped_image", dict(norm=b"log"), TypeError, "argument 'norm': "),
    ("add_colormapped_image", dict(flip_x=None), TypeError, "argument 'flip_x': "),
])
def test_conversion_errors_name_the_parameter(scene, method, changes, error, message):
    with pytest.raises(error) as raised:
        call(scene, method, **changes)
    assert str(raised.value).startswith(message)


def test_str_for_f64_data_says_it_is_not_a_sequence(scene):
    with pytest.raises(TypeError, match="^argument 'values': .*str") as raised:
        call(scene, "add_colormapped_image", values="0.5")
    assert "sequence" in str(raised.value)


def test_first_failing_parameter_in_order_is_reported(scene):
    with pytest.raises(TypeError, match="^argument 'ys': "):
        call(scene, "add_line_xform", ys="ab", stroke_color=[1], x_scale=3)


@pytest.mark.parametrize("method", sorted(BASE))
def test_required_arguments(scene, method):
    kwargs = dict(BASE[method])
    kwargs.popitem()
    with pytest.raises(TypeError, match="missing required argument"):
        getattr(scene, method)(**kwargs)


@pytest.mark.parametrize("changes, parameter, count", [
    (dict(values=[0.0, 1.0, 2.0]), "values", "4"),
    (dict(values=[]), "values", "4"),
    (dict(width=3, height=3), "values", "9"),
    (dict(width=2 ** 32 - 1, height=2 ** 32 - 1), "values", str((2 ** 32 - 1) ** 2)),
    (dict(lut=LUT[:1023]), "lut", "1024"),
    (dict(lut=b""), "lut", "1024"),
])
def test_inputs_shorter_than_the_contract_raise_value_error(scene, changes, parameter, count):
    with pytest.raises(ValueError) as raised:
        call(scene, "add_colormapped_image", **changes)
    text = str(raised.value)
    assert text.startswith(f"argument '{parameter}': ")
    assert count in text


NAN, INF = math.nan, math.inf


@pytest.mark.parametrize("method, changes", [
    # Lengths that differ, or are zero.
    ("add_line_xform", dict(xs=[0.0, 1.0, 2.0, 3.0], ys=[1.0])),
    ("add_line_xform", dict(xs=[], ys=[])),
    ("add_band_xform", dict(seq=[0.0], lo=[0.0, 1.0], hi=[])),
    ("add_markers_xform", dict(xs=[], ys=[1.0, 2.0])),
    ("add_markers_xform_colored", dict(colors=[])),
    ("add_markers_xform_colored", dict(xs=[1.0] * 5, ys=[2.0] * 5)),
    # Non-finite data and coefficients.
    ("add_line_xform", dict(xs=[NAN] * 4, ys=[NAN] * 4)),
    ("add_line_xform", dict(xs=[INF, -INF, 1e308, -1e308], ys=[1e308, -1e308, INF, 0.0])),
    ("add_line_xform", dict(ax=NAN)),
    ("add_line_xform", dict(ax=1e308, bx=-1e308, xs=[1e308, -1e308, 1e308, 0.0],
                            ys=[0.0, 1.0, 2.0, 3.0])),
    ("add_line_xform", dict(simplify_threshold=NAN)),
    ("add_line_xform", dict(simplify_threshold=INF)),
    ("add_line_xform", dict(simplify_threshold=-1.0)),
    ("add_line_xform", dict(stroke_width=NAN, dash=[NAN, -1.0, INF])),
    ("add_band_xform", dict(seq=[NAN, NAN], lo=[INF, 0.0], hi=[0.0, -INF])),
    ("add_markers_xform", dict(xs=[NAN, INF], ys=[1.0, NAN])),
    ("add_markers_xform_colored", dict(xs=[NAN, INF], ys=[1.0, NAN])),
    ("add_colormapped_image", dict(values=[NAN, INF, -INF, NAN])),
    ("add_colormapped_image", dict(vmin=NAN, vmax=INF)),
    # Diameters: zero, negative, non-finite, enormous.
    ("add_markers_xform", dict(diameter=0.0)),
    ("add_markers_xform", dict(diameter=-10.0)),
    ("add_markers_xform", dict(diameter=NAN, edge_color=BLACK, edge_width=NAN)),
    ("add_markers_xform", dict(diameter=INF)),
    ("add_markers_xform", dict(diameter=1e300)),
    ("add_markers_xform", dict(marker="+", diameter=-1.0, edge_width=-INF)),
    ("add_markers_xform_colored", dict(diameter=-INF)),
    # Unknown names.
    ("add_line_xform", dict(x_scale="LOG", y_scale="symlog:-1", cap="", join="x")),
    ("add_line_xform", dict(x_scale="symlog:1e400", y_scale="\u00e9\0")),
    ("add_band_xform", dict(x_scale="nope", y_scale="logit", swap_axes=True)),
    ("add_markers_xform", dict(marker="", x_scale="log:2")),
    ("add_markers_xform", dict(marker="\U0001F600")),
    ("add_markers_xform_colored", dict(marker="xx", y_scale="symlog:")),
    ("add_colormapped_image", dict(norm="Log")),
    # Degenerate norms.
    ("add_colormapped_image", dict(vmin=1.0, vmax=1.0)),
    ("add_colormapped_image", dict(vmin=3.0, vmax=0.0)),
    ("add_colormapped_image", dict(norm="log", vmin=0.0)),
    ("add_colormapped_image", dict(norm="log", vmin=-5.0, vmax=-1.0)),
    ("add_colormapped_image", dict(norm="logit", vmin=0.0, vmax=1.0)),
    ("add_colormapped_image", dict(norm="symlog:0.5", vmin=-3.0, vmax=3.0)),
    # Empty images and longer inputs than needed.
    ("add_colormapped_image", dict(width=0, height=0, values=[])),
    ("add_colormapped_image", dict(width=2 ** 32 - 1, height=0, values=[])),
    ("add_colormapped_image", dict(width=1, height=1, lut=LUT * 2)),
    ("add_colormapped_image", dict(w=-10.0, h=NAN, x=INF)),
])
def test_bad_input_is_accepted_quietly(scene, method, changes):
    assert call(scene, method, **changes) is None


def test_all_nan_line_and_band_leave_the_scene_usable(scene):
    call(scene, "add_line_xform", xs=[NAN], ys=[NAN])
    call(scene, "add_band_xform", seq=[NAN], lo=[NAN], hi=[NAN])
    scene.begin_group(1, 0, 0, 1, 0, 0)
    call(scene, "add_markers_xform")
    scene.end_group()


@pytest.mark.parametrize("make", [
    lambda v: np.asarray(v, dtype=np.float64),
    lambda v: np.asarray(v, dtype=np.float32),
    lambda v: np.asarray(v, dtype=np.int64),
    lambda v: np.asarray(v[::-1], dtype=np.float64)[::-1],
    lambda v: np.asarray(v, dtype=">f8"),
    lambda v: memoryview(array.array("d", v)),
    lambda v: tuple(v),
])
def test_f64_data_accepts_arrays_and_sequences(scene, make):
    values = make([0.0, 1.0, 2.0, 3.0])
    assert call(scene, "add_line_xform", xs=values, ys=values) is None
    assert call(scene, "add_band_xform", seq=values, lo=values, hi=values) is None
    assert call(scene, "add_markers_xform", xs=values, ys=values) is None
    assert call(scene, "add_colormapped_image", values=values) is None


def test_two_dimensional_array_of_rows_is_read_item_by_item(scene):
    # The items of a 2-D array are rows, which do not convert to floats.
    with pytest.raises(TypeError, match="^argument 'values': "):
        call(scene, "add_colormapped_image", values=np.zeros((2, 2)).T)


def test_lut_from_bytearray_list_and_numpy(scene):
    for lut in (bytearray(LUT), list(LUT), np.frombuffer(LUT, dtype=np.uint8)):
        assert call(scene, "add_colormapped_image", lut=lut) is None


def test_large_line_is_accepted(scene):
    x = np.linspace(0.0, 100.0, 200_001)
    y = np.sin(x)
    for simplify in (True, False):
        assert call(scene, "add_line_xform", xs=x, ys=y, simplify=simplify, ax=5.0,
                    ay=-20.0, by=40.0) is None
