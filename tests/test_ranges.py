"""Finite range scans: data_range, positive_range, paired_range, offset_range."""

import array
import math
import random

import numpy as np
import pytest

import _corvanth_core as cc

nan, inf = math.nan, math.inf


# --- one-pass references with the stated strict comparisons --------------------


def scan(candidates):
    lo, hi = inf, -inf
    for v in candidates:
        if math.isfinite(v):
            if v < lo:
                lo = v
            if v > hi:
                hi = v
    return None if lo > hi else (lo, hi)


def ref_data_range(values):
    return scan(values)


def ref_positive_range(values):
    return scan(v for v in values if v > 0)


def ref_paired_range(xs, ys):
    pairs = [(x, y) for x, y in zip(xs, ys) if math.isfinite(x) and math.isfinite(y)]
    if not pairs:
        return None
    return scan(x for x, _ in pairs), scan(y for _, y in pairs)


def ref_offset_range(values, offsets, two_sided=True):
    def candidates():
        for v, o in zip(values, offsets):
            if two_sided:
                yield v - o
            yield v + o

    return scan(candidates())


def signs(result):
    """The result with the sign of every number, so that 0.0 and -0.0 differ."""
    if result is None:
        return None
    if isinstance(result[0], tuple):
        return tuple(signs(r) for r in result)
    return tuple((v, math.copysign(1, v)) for v in result)


# --- worked examples -------------------------------------------------------------


@pytest.mark.parametrize(
    "call, expected",
    [
        (lambda: cc.data_range([]), None),
        (lambda: cc.data_range([nan, inf]), None),
        (lambda: cc.data_range([3, nan, -inf, 1]), (1.0, 3.0)),
        (lambda: cc.positive_range([-1, 0, 2, 5, inf]), (2.0, 5.0)),
        (lambda: cc.positive_range([0, -3]), None),
        (lambda: cc.positive_range([0.0, -0.0, 5e-324]), (5e-324, 5e-324)),
        (lambda: cc.paired_range([100, 1, 2], [nan, 5, 6]), ((1.0, 2.0), (5.0, 6.0))),
        (lambda: cc.paired_range([1, 2, 3], [4]), ((1.0, 1.0), (4.0, 4.0))),
        (lambda: cc.paired_range([nan], [1]), None),
        (lambda: cc.paired_range([], []), None),
        (lambda: cc.offset_range([10], [2]), (8.0, 12.0)),
        (lambda: cc.offset_range([10], [2], two_sided=False), (12.0, 12.0)),
        (lambda: cc.offset_range([10], [-2], two_sided=False), (8.0, 8.0)),
        (lambda: cc.offset_range([1e308], [1e308]), (0.0, 0.0)),
        (lambda: cc.offset_range([1e308], [1e308], False), None),
        (lambda: cc.offset_range([1, 2, 3], [1]), (0.0, 2.0)),
        (lambda: cc.offset_range([nan, inf], [1, 1]), None),
    ],
)
def test_worked_examples(call, expected):
    result = call()
    assert result == expected
    if result is not None:
        assert type(result) is tuple


@pytest.mark.parametrize(
    "values, expected",
    [([0.0, -0.0], (0.0, 0.0)), ([-0.0, 0.0], (-0.0, -0.0)), ([nan, -0.0, 1.0, 0.0], (-0.0, 1.0))],
)
def test_first_met_of_equal_zeros_is_kept(values, expected):
    assert signs(cc.data_range(values)) == signs(expected)


def test_first_met_zero_survives_a_long_array():
    # Zeros of both signs scattered far apart, so any splitting of the scan is exercised.
    for first_sign in (1.0, -1.0):
        values = [5.0] * 1000
        values[37] = math.copysign(0.0, first_sign)
        values[38:1000:9] = [math.copysign(0.0, -first_sign)] * len(values[38:1000:9])
        lo, _ = cc.data_range(values)
        assert lo == 0 and math.copysign(1, lo) == first_sign
        negated = [-v for v in values]
        _, hi = cc.data_range(negated)
        assert hi == 0 and math.copysign(1, hi) == -first_sign


# --- random comparison against the references ---------------------------------

POOL = [0.0, -0.0, nan, inf, -inf, 5e-324, -5e-324, 1e308, -1e308, 1.0, -1.0, 2.5]


def random_values(rng, n):
    out = []
    for _ in range(n):
        if rng.random() < 0.4:
            out.append(rng.choice(POOL))
        else:
            out.append(rng.uniform(-100, 100))
    return out


@pytest.mark.parametrize("seed", range(3))
def test_matches_the_references_on_random_arrays(seed):
    rng = random.Random(seed)
    for _ in range(400):
        n = rng.choice([0, 1, 2, 3, 7, 8, 9, 15, 16, 17, 33, 100])
        xs = random_values(rng, n)
        ys = random_values(rng, n + rng.randint(-3, 3) if n > 3 else n)
        assert signs(cc.data_range(xs)) == signs(ref_data_range(xs))
        assert signs(cc.positive_range(xs)) == signs(ref_positive_range(xs))
        assert signs(cc.paired_range(xs, ys)) == signs(ref_paired_range(xs, ys))
        for two_sided in (True, False):
            assert signs(cc.offset_range(xs, ys, two_sided)) == signs(ref_offset_range(xs, ys, two_sided))


@pytest.mark.parametrize("n", [1023, 1024, 1025, 1031, 2048, 2057, 5003])
@pytest.mark.parametrize("seed", range(2))
def test_float64_arrays_across_block_edges_match_the_references(n, seed):
    # float64 arrays are scanned in place, in blocks; lists are converted first.
    rng = random.Random(seed)
    xs = np.array(random_values(rng, n))
    ys = np.array(random_values(rng, n))
    assert signs(cc.data_range(xs)) == signs(ref_data_range(xs.tolist()))
    assert signs(cc.positive_range(xs)) == signs(ref_positive_range(xs.tolist()))
    assert signs(cc.paired_range(xs, ys)) == signs(ref_paired_range(xs.tolist(), ys.tolist()))


@pytest.mark.parametrize("first", [5, 1023, 1024, 1030, 2050, 4100])
@pytest.mark.parametrize("sign", [1.0, -1.0])
def test_first_zero_far_into_a_float64_array_is_kept(first, sign):
    n = 4111
    values = np.linspace(1.0, 2.0, n)
    values[first] = math.copysign(0.0, sign)
    values[first + 1 :: 3] = math.copysign(0.0, -sign)
    lo, _ = cc.data_range(values)
    assert lo == 0 and math.copysign(1, lo) == sign
    _, hi = cc.data_range(-values)
    assert hi == 0 and math.copysign(1, hi) == -sign
    # For the pairs, the first zero counts only where y is finite too.
    ys = np.ones(n)
    ys[first] = nan
    (x_lo, _), _ = cc.paired_range(values, ys)
    assert x_lo == 0 and math.copysign(1, x_lo) == -sign
    (_, _), (y_lo, _) = cc.paired_range(ys, values)
    assert math.copysign(1, y_lo) == -sign


def test_large_array_agrees_with_numpy():
    rng = np.random.default_rng(7)
    values = rng.normal(size=100_003) * 1e3
    values[rng.integers(0, values.size, 5000)] = np.nan
    values[rng.integers(0, values.size, 50)] = np.inf
    values[rng.integers(0, values.size, 50)] = -np.inf
    finite = values[np.isfinite(values)]
    assert cc.data_range(values) == (finite.min(), finite.max())
    positive = finite[finite > 0]
    assert cc.positive_range(values) == (positive.min(), positive.max())


# --- argument kinds ---------------------------------------------------------------

SAMPLE = [3.0, -2.0, nan, 7.5, -inf, 0.25]


@pytest.mark.parametrize(
    "make",
    [
        lambda v: list(v),
        lambda v: tuple(v),
        lambda v: np.array(v),
        lambda v: memoryview(array.array("d", v)),
        lambda v: np.array(v, dtype=np.float32),
        lambda v: np.array(v)[::-1][::-1].copy()[::-1][::-1],
        lambda v: np.array(v[::-1])[::-1],
        lambda v: np.array(v).astype(">f8"),
        lambda v: np.array(v).reshape(2, 3).reshape(6),
    ],
)
def test_every_float_array_kind_gives_the_same_result(make):
    assert cc.data_range(make(SAMPLE)) == (-2.0, 7.5)


def test_integer_arrays_are_read_item_by_item():
    assert cc.data_range(np.array([4, -9, 2], dtype=np.int64)) == (-9.0, 4.0)
    assert cc.data_range(range(5)) == (0.0, 4.0)


@pytest.mark.parametrize(
    "call, text",
    [
        (lambda: cc.data_range("123"), "argument 'values': "),
        (lambda: cc.positive_range(5), "argument 'values': "),
        (lambda: cc.paired_range([1], ["x"]), "argument 'ys': "),
        (lambda: cc.offset_range([1], "1"), "argument 'offsets': "),
        (lambda: cc.offset_range([1], [1], 1), "argument 'two_sided': "),
        (lambda: cc.data_range(), "values"),
    ],
)
def test_arguments_that_do_not_convert(call, text):
    with pytest.raises(TypeError) as info:
        call()
    assert text in str(info.value)


def test_string_is_not_a_sequence_of_values():
    with pytest.raises(TypeError) as info:
        cc.data_range("1.0")
    assert str(info.value).startswith("argument 'values': ")
    assert "str" in str(info.value)


def test_numpy_bool_is_a_bool():
    assert cc.offset_range([10], [2], two_sided=np.bool_(False)) == (12.0, 12.0)


# --- large arrays, scanned in slices ------------------------------------------------

SLICED = 3_000_011  # several slices of the worker pool, and a tail shorter than a lane


@pytest.mark.parametrize("first_zero_at, later_zero_at", [(10, 2_999_000), (1_600_000, 1_700_000),
                                                          (2_999_999, 5)])
@pytest.mark.parametrize("first_sign", [1.0, -1.0])
def test_sliced_scans_keep_the_first_zero_of_the_whole_array(first_zero_at, later_zero_at,
                                                             first_sign):
    # The first zero in input order decides the sign of a zero bound, whichever
    # slice it falls in and whichever slice finishes first.
    if later_zero_at < first_zero_at:
        first_zero_at, later_zero_at = later_zero_at, first_zero_at
    values = np.full(SLICED, 4.0)
    values[first_zero_at] = math.copysign(0.0, first_sign)
    values[later_zero_at] = math.copysign(0.0, -first_sign)
    lo, hi = cc.data_range(values)
    assert (lo, hi) == (0.0, 4.0) and math.copysign(1, lo) == first_sign
    (xlo, _), (ylo, _) = cc.paired_range(values, values[::-1].copy())
    assert math.copysign(1, xlo) == first_sign
    assert math.copysign(1, ylo) == -first_sign  # reversed: the other zero comes first


@pytest.mark.parametrize("extreme_at", [0, 524_288, 1_500_000, SLICED - 3, SLICED - 1])
def test_sliced_scans_find_extremes_in_every_slice(extreme_at):
    rng = np.random.default_rng(extreme_at)
    values = rng.uniform(1.0, 2.0, SLICED)
    values[rng.integers(0, SLICED, 1000)] = np.nan
    values[extreme_at] = 1e-300
    ys = rng.uniform(-1.0, 1.0, SLICED)
    ys[extreme_at] = -7.0
    finite = values[np.isfinite(values)]
    assert cc.data_range(values) == (1e-300, finite.max())
    assert cc.positive_range(values) == (1e-300, finite.max())
    both = np.isfinite(values) & np.isfinite(ys)
    assert cc.paired_range(values, ys) == ((1e-300, values[both].max()),
                                            (-7.0, ys[both].max()))
