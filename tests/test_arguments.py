"""Argument matching and conversion rules shared by every call."""

import inspect
import threading

import numpy as np
import pytest

import _corvanth_core as cc


def call_error(fn, *args, **kwargs):
    with pytest.raises(BaseException) as info:
        fn(*args, **kwargs)
    return info.type, str(info.value)


@pytest.mark.parametrize(
    "kwargs, kind, message",
    [
        ({"stroke_color": [0, 0, 0, 255]}, TypeError, "argument 'stroke_color': "),
        ({"stroke_color": (0, 0, 0)}, TypeError,
         "argument 'stroke_color': expected tuple of length 4, but got tuple of length 3"),
        ({"fill_color": (0, 0, 0, 0, 0)}, TypeError,
         "argument 'fill_color': expected tuple of length 4, but got tuple of length 5"),
        ({"fill_color": (0, 0, 256, 0)}, OverflowError,
         "out of range integral type conversion attempted"),
        ({"fill_color": (0, -1, 0, 0)}, OverflowError, ""),
        ({"fill_color": (0, 1.0, 0, 0)}, TypeError, "argument 'fill_color': "),
        ({"close": 1}, TypeError, "argument 'close': "),
        ({"close": None}, TypeError, "argument 'close': "),
        ({"stroke_width": "wide"}, TypeError, "argument 'stroke_width': "),
        ({"cap": b"round"}, TypeError, "argument 'cap': "),
        ({"dash": "4 2"}, TypeError, "argument 'dash': a str is not taken as a sequence"),
        ({"dash": 4.0}, TypeError, "argument 'dash': "),
    ],
)
def test_add_path_conversion_errors(scene, kwargs, kind, message):
    err_type, text = call_error(scene.add_path, [(0.0, 0.0)], **kwargs)
    assert err_type is kind
    assert text.startswith(message)


@pytest.mark.parametrize(
    "points, message",
    [
        ("0,0 1,1", "argument 'points': a str is not taken as a sequence"),
        ([[0.0, 0.0]], "argument 'points': expected tuple, got list"),
        ([(0.0, 0.0, 1.0)], "argument 'points': expected tuple of length 2, but got tuple of length 3"),
        ([(0.0, "y")], "argument 'points': must be real number, not str"),
        (12, "argument 'points': 'int' object is not a sequence"),
    ],
)
def test_points_must_be_a_sequence_of_pairs(scene, points, message):
    assert call_error(scene.add_path, points) == (TypeError, message)


def test_numbers_convert_through_the_float_and_index_protocols(scene):
    class Half:
        def __float__(self):
            return 0.5

    class Three:
        def __index__(self):
            return 3

    scene.add_path([(Half(), Three()), (np.float32(1.5), np.int64(2))], stroke_width=Half())
    scene.add_path([(0, 0)], fill_color=(np.uint8(1), 2, Three(), True))


@pytest.mark.parametrize("flag", [True, False, np.True_, np.False_])
def test_bool_accepts_python_and_numpy_bools(scene, flag):
    scene.add_path([(0, 0)], close=flag)
    scene.add_image(b"", 0, 0, 0, 0, 1, 1, flip_x=flag)


@pytest.mark.parametrize(
    "width, kind, message",
    [
        (-1, OverflowError, "can't convert negative int to unsigned"),
        (2**32, OverflowError, "out of range integral type conversion attempted"),
        (2**80, OverflowError, "out of range integral type conversion attempted"),
        (1.0, TypeError, "argument 'width': 'float' object cannot be interpreted as an integer"),
    ],
)
def test_unsigned_32_bit_counts(scene, width, kind, message):
    assert call_error(scene.add_image, b"", width, 1, 0, 0, 1, 1) == (kind, message)


def test_unsigned_32_bit_accepts_its_maximum(scene):
    scene.add_image(b"", 2**32 - 1, 0, 0, 0, 1, 1)


@pytest.mark.parametrize(
    "rgba",
    [b"\x00" * 4, bytearray(4), memoryview(b"\x00" * 4), [0, 0, 0, 0], (0, 0, 0, 0),
     np.zeros(4, np.uint8), np.zeros(4, np.int64)],
)
def test_byte_buffers_accepted(scene, rgba):
    scene.add_image(rgba, 1, 1, 0, 0, 1, 1)


@pytest.mark.parametrize(
    "rgba, kind, message",
    [
        ("abcd", TypeError, "argument 'rgba': a str is not taken as a sequence"),
        ([0, 0, 0, 256], OverflowError, "out of range integral type conversion attempted"),
        ([0, 0, 0, -1], OverflowError, "can't convert negative int to unsigned"),
        (5, TypeError, "argument 'rgba': 'int' object is not a sequence"),
        (np.zeros((1, 4), np.uint8), TypeError, "argument 'rgba': "),
    ],
)
def test_byte_buffer_errors(scene, rgba, kind, message):
    err_type, text = call_error(scene.add_image, rgba, 1, 1, 0, 0, 1, 1)
    assert err_type is kind
    assert text.startswith(message)


@pytest.mark.parametrize(
    "call, message",
    [
        (lambda s: s.add_path(), "add_path() missing required argument 'points' (pos 1)"),
        (lambda s: s.add_path([], colour=(0, 0, 0, 0)),
         "add_path() got an unexpected keyword argument 'colour'"),
        (lambda s: s.add_path([], points=[]), "add_path() got multiple values for argument 'points'"),
        (lambda s: s.add_path(*range(10)), "add_path() takes at most 9 arguments (10 given)"),
        (lambda s: s.end_group(1), "end_group() takes no arguments (1 given)"),
        (lambda s: s.begin_group(1, 0, 0, 1, 0), "begin_group() missing required argument 'f' (pos 6)"),
        (lambda s: cc.Scene(1.0), "Scene() missing required argument 'height' (pos 2)"),
        (lambda s: cc.Scene(1.0, 2.0, 3.0), "Scene() takes at most 2 arguments (3 given)"),
        (lambda s: cc.Scene(width=1.0, heigth=2.0), "Scene() got an unexpected keyword argument 'heigth'"),
    ],
)
def test_call_shape_errors_use_the_interpreter_wording(scene, call, message):
    assert call_error(call, scene) == (TypeError, message)


def test_every_parameter_may_be_passed_by_keyword():
    s = cc.Scene(height=10.0, width=20.0)
    s.add_path(points=[(0, 0)], fill_rule="evenodd", stroke_color=(1, 2, 3, 4), dash=[1.0, 2.0])
    s.begin_group(f=0, e=0, d=1, c=0, b=0, a=1, clip_circle=(1.0, 2.0, 3.0), opacity=0.5)
    s.end_group()
    s.add_image(rgba=b"\x00" * 4, width=1, height=1, x=0, y=0, w=1, h=1, flip_y=True)


@pytest.mark.parametrize(
    "kwargs, message",
    [
        ({"clip": [0.0, 0.0, 1.0, 1.0]}, "argument 'clip': expected tuple, got list"),
        ({"clip": (0.0, 0.0, 1.0)}, "argument 'clip': expected tuple of length 4, but got tuple of length 3"),
        ({"clip_circle": (0.0, 0.0, 1.0, 2.0)},
         "argument 'clip_circle': expected tuple of length 3, but got tuple of length 4"),
        ({"opacity": "half"}, "argument 'opacity': must be real number, not str"),
    ],
)
def test_group_argument_errors(scene, kwargs, message):
    assert call_error(scene.begin_group, 1, 0, 0, 1, 0, 0, **kwargs) == (TypeError, message)


def test_unbalanced_end_group_is_not_an_error(scene):
    scene.end_group()
    scene.begin_group(1, 0, 0, 1, 0, 0)
    scene.end_group()
    scene.end_group()


def test_degenerate_values_are_stored_without_error():
    s = cc.Scene(float("nan"), -5.0)
    s.add_path([(float("inf"), float("nan"))], stroke_color=(0, 0, 0, 255),
               stroke_width=-1.0, dash=[1.0, -2.0, float("nan")], cap="Round", join="MITER")
    s.begin_group(float("nan"), 0, 0, 0, 0, 0, clip_circle=(0.0, 0.0, float("inf")),
                  opacity=float("nan"))
    s.begin_group(1, 0, 0, 1, 0, 0, clip_circle=(0.0, 0.0, 1e300))
    s.add_image(b"\x01\x02", 1000, 1000, 0, 0, -1, float("nan"), flip_x=True, flip_y=True)
    s.end_group()


def test_docstrings_begin_with_the_text_signature():
    assert str(inspect.signature(cc.Scene)) == "(width, height)"
    sig = inspect.signature(cc.Scene.add_path)
    assert list(sig.parameters)[:3] == ["self", "points", "stroke_color"]
    assert sig.parameters["cap"].default == "butt"
    assert cc.Scene.begin_group.__text_signature__.startswith("($self, a, b, c, d, e, f, clip=None")
    assert cc.Scene.begin_group.__doc__  # prose follows the signature


def test_internal_error_is_not_an_exception_subclass():
    assert issubclass(cc.InternalError, BaseException)
    assert not issubclass(cc.InternalError, Exception)


def test_scene_cannot_be_subclassed_and_has_no_attributes(scene):
    with pytest.raises(TypeError):
        type("Sub", (cc.Scene,), {})
    with pytest.raises(AttributeError):
        scene.width


def test_mutating_the_list_during_conversion_is_safe(scene):
    points = [(0.0, 0.0)] * 100

    class Shrinks:
        def __float__(self):
            points.clear()
            return 1.0

    points[1] = (Shrinks(), 0.0)
    scene.add_path(points)


def test_drawing_from_many_threads_on_separate_scenes():
    errors = []

    def work():
        try:
            s = cc.Scene(10, 10)
            for i in range(2000):
                s.add_path([(i, 0), (0, i)], stroke_color=(0, 0, 0, 255))
                if i % 100 == 0:
                    s.begin_group(1, 0, 0, 1, 0, 0, clip=(0.0, 0.0, 5.0, 5.0))
                    s.end_group()
        except BaseException as e:  # noqa: BLE001 - collected for the main thread
            errors.append(e)

    threads = [threading.Thread(target=work) for _ in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert errors == []


# Float arrays: the buffer fast path and the item-by-item fallback must agree.
# project3d returns one value per input item, so it shows every converted value.
VALUES = [3.0, -1.5, 0.25, 7.0, 2.0**40, -0.0]


def project(xs):
    return cc.project3d(xs, xs, xs, 30.0, -60.0, 0.0, 1.0, 0.0, 1.0, 0.0, 1.0,
                        0.0, 0.0, 1.0, 1.0, 1.0)


class Column(np.ndarray):
    """A 2-D buffer whose items (rows) read as plain floats."""

    def __iter__(self):
        return (float(row[0]) for row in np.asarray(self))


def unaligned_doubles(values):
    raw = bytearray(8 * len(values) + 1)
    view = np.frombuffer(raw, dtype=np.float64, count=len(values), offset=1)
    view[:] = values
    return view


@pytest.mark.parametrize(
    "make",
    [
        lambda v: np.array(v, dtype=np.float64),
        lambda v: np.array(v, dtype=np.float32),
        lambda v: np.array(v[::-1], dtype=np.float64)[::-1],
        lambda v: np.array(v, dtype=np.float64).reshape(-1, 1).view(Column),
        lambda v: np.array(v, dtype=">f8"),
        lambda v: unaligned_doubles(v),
        lambda v: memoryview(__import__("array").array("d", v)),
        lambda v: tuple(v),
    ],
    ids=["float64", "float32", "reversed-view", "2d-column", "big-endian", "unaligned",
         "memoryview-array-d", "tuple"],
)
def test_float_arrays_of_every_kind_give_identical_results(make):
    assert project(make(VALUES)) == project(list(VALUES))


def test_integer_arrays_convert_to_their_true_values():
    ints = [3, -1, 0, 7, 2**40]
    assert project(np.array(ints, dtype=np.int64)) == project([float(i) for i in ints])


@pytest.mark.parametrize(
    "values, kind, message",
    [
        ("1.0 2.0", TypeError, "argument 'values': a str is not taken as a sequence"),
        (3.0, TypeError, "argument 'values': 'float' object is not a sequence"),
        ([1.0, "x"], TypeError, "argument 'values': must be real number, not str"),
        (np.zeros((2, 2)), TypeError, "argument 'values': "),
        ([1.0, 10**400], OverflowError, ""),
    ],
)
def test_float_array_errors_name_the_parameter(values, kind, message):
    err_type, text = call_error(cc.data_range, values)
    assert err_type is kind
    assert text.startswith(message)


def test_deeply_nested_groups_are_freed_and_exported_without_crashing():
    s = cc.Scene(10, 10)
    depth = 300_000
    for _ in range(depth):
        s.begin_group(1, 0, 0, 1, 0, 0)
    s.add_path([(0, 0), (10, 10)], stroke_color=(0, 0, 0, 255))
    for _ in range(depth):
        s.end_group()
    assert s.to_png(dpi=72).startswith(b"\x89PNG")
    del s
