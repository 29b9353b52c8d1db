"""histogram, hist2d and hexbin: worked examples, numpy as an independent
reference where its rules agree, and a small reference of the hexagon rule."""

import math
import os
import random
import sys
import threading
from array import array
from collections import Counter

import numpy as np
import pytest

import _corvanth_core as cc

nan, inf = math.nan, math.inf
LIMIT_TAIL = "limit 4 GB); reduce the resolution or the bin count"


# ---------------------------------------------------------------- histogram

@pytest.mark.parametrize(
    "args, kwargs, edges, counts",
    [
        (([1, 2, 2, 3], 2), {}, [1, 2, 3], [1, 3]),  # 2 in the upper bin, 3 in the closed last
        (([], 4), {}, [0, 0.25, 0.5, 0.75, 1], [0, 0, 0, 0]),
        (([5, 5], 2), {}, [5, 5.5, 6], [2, 0]),
        (([0, 10], 0), {}, [0, 10], [2]),
        (([1, 2], 1), {"density": True}, [1, 2], [1.0]),
        (([nan, inf, -inf, 1, 2], 1), {}, [1, 2], [2]),  # non-finite values neither range nor count
        (([nan, inf], 2), {}, [0, 0.5, 1], [0, 0]),
        (([0.5], 2), {"range": (nan, 1.0)}, [0, 0.5, 1], [0, 1]),
        (([0.5], 2), {"range": (0.0, inf)}, [0, 0.5, 1], [0, 1]),
        (([-1, 0, 1, 2, 3], 2), {"range": (0.0, 2.0)}, [0, 1, 2], [1, 2]),
    ],
)
def test_histogram_examples(args, kwargs, edges, counts):
    got_edges, got_counts = cc.histogram(*args, **kwargs)
    assert got_edges == edges
    assert got_counts == counts
    assert all(type(v) is float for v in got_edges + got_counts)


def test_histogram_reversed_range_counts_nothing():
    edges, counts = cc.histogram([1.0, 1.5, 2.0], 3, range=(2, 1))
    assert counts == [0.0, 0.0, 0.0]
    assert edges[0] == 2.0 and edges[-1] == pytest.approx(1.0)
    assert cc.histogram([1.5], 3, range=(2, 1), density=True)[1] == [0.0, 0.0, 0.0]


def test_histogram_last_edge_is_computed_not_copied():
    lo, hi, nb = 0.2, 0.9, 3
    w = (hi - lo) / nb
    edges, counts = cc.histogram([0.9], nb, range=(lo, hi))
    assert edges == [lo + w * i for i in range(nb + 1)]
    assert edges[-1] == 0.8999999999999999
    assert counts == [0, 0, 1]  # hi itself still counts, in the last bin


def test_histogram_equal_to_numpy_on_exact_edges():
    # Power-of-two bin widths make every edge exact, where numpy's edge
    # correction and the plain division agree.
    rng = np.random.default_rng(7)
    values = rng.normal(4.0, 2.0, 20000)
    edges, counts = cc.histogram(values, 16, range=(0.0, 8.0))
    np_counts, np_edges = np.histogram(values, 16, range=(0.0, 8.0))
    assert edges == list(np_edges)
    assert counts == list(np_counts.astype(float))
    dens = cc.histogram(values, 16, range=(0.0, 8.0), density=True)[1]
    np_dens = np.histogram(values, 16, range=(0.0, 8.0), density=True)[0]
    assert dens == pytest.approx(list(np_dens), rel=1e-12)


@pytest.mark.parametrize("bins", [1, 7, 100])
def test_histogram_own_range_matches_numpy(bins):
    rng = np.random.default_rng(bins)
    values = rng.standard_normal(5000)
    edges, counts = cc.histogram(values, bins)
    np_counts, np_edges = np.histogram(values, bins)
    assert edges == pytest.approx(list(np_edges), rel=1e-14, abs=1e-14)
    assert counts == list(np_counts.astype(float))


def test_histogram_many_values_parallel_slices_agree_with_numpy():
    rng = np.random.default_rng(3)
    values = rng.uniform(-1.0, 3.0, 1_000_003)
    values[::1000] = np.nan
    _, counts = cc.histogram(values, 64, range=(-1.0, 3.0))
    np_counts, _ = np.histogram(values[np.isfinite(values)], 64, range=(-1.0, 3.0))
    assert counts == list(np_counts.astype(float))


def test_histogram_input_kinds_agree():
    data = [3.0, 1.0, 4.0, 1.0, 5.0, 9.0, 2.0, 6.0]
    expected = cc.histogram(data, 3)
    for kind in (np.array(data), array("d", data), memoryview(array("d", data)),
                 np.array(data, dtype=np.float32), np.array(data)[::-1].copy()[::-1],
                 tuple(data)):
        assert cc.histogram(kind, 3) == expected


@pytest.mark.parametrize(
    "kwargs, exc, text",
    [
        ({"values": "abc", "bins": 2}, TypeError, "argument 'values': "),
        ({"values": [1.0], "bins": 2.0}, TypeError, "argument 'bins': "),
        ({"values": [1.0], "bins": -1}, OverflowError, ""),
        ({"values": [1.0], "bins": 2**32}, OverflowError,
         "out of range integral type conversion attempted"),
        ({"values": [1.0], "bins": 2, "range": [0, 1]}, TypeError, "argument 'range': "),
        ({"values": [1.0], "bins": 2, "range": (0, 1, 2)}, TypeError,
         "expected tuple of length 2, but got tuple of length 3"),
        ({"values": [1.0], "bins": 2, "density": 1}, TypeError, "argument 'density': "),
    ],
)
def test_histogram_argument_errors(kwargs, exc, text):
    with pytest.raises(exc) as info:
        cc.histogram(**kwargs)
    assert text in str(info.value)


def test_histogram_huge_bin_count_is_an_orderly_memory_error():
    with pytest.raises(MemoryError) as info:
        cc.histogram([1.0], 2**32 - 1)
    assert str(info.value) == (
        "histogram would allocate 4294967295 bins (68.7 GB, " + LIMIT_TAIL)


# ---------------------------------------------------------------- hist2d

def test_hist2d_upper_corner_lands_in_last_cell():
    assert cc.hist2d([1], [1], 2, 2, 0, 1, 0, 1) == [0.0, 0.0, 0.0, 1.0]


def test_hist2d_layout_is_rows_of_y():
    # (0.9, 0.1) is ix 2, iy 0; (0.1, 0.9) is ix 0, iy 1.
    counts = cc.hist2d([0.9, 0.1], [0.1, 0.9], 3, 2, 0, 1, 0, 1)
    assert counts == [0, 0, 1, 1, 0, 0]


@pytest.mark.parametrize("nx, ny", [(0, 5), (5, 0), (0, 0)])
def test_hist2d_needs_a_bin_on_each_axis(nx, ny):
    with pytest.raises(ValueError) as info:
        cc.hist2d([1], [1], nx, ny, 0, 1, 0, 1)
    assert str(info.value) == "hist2d needs at least one bin on each axis; got nx=0 or ny=0"


@pytest.mark.parametrize(
    "nx, ny, message",
    [
        (30000, 30000, "hist2d would allocate 30000 x 30000 bins (7.2 GB, " + LIMIT_TAIL),
        (1, 500_000_001, "hist2d would allocate 1 x 500000001 bins (4.0 GB, " + LIMIT_TAIL),
        (2**32 - 1, 2**32 - 1, "hist2d would allocate 4294967295 x 4294967295 bins "
         "(147573952521.0 GB, " + LIMIT_TAIL),
    ],
)
def test_hist2d_allocation_limit(nx, ny, message):
    with pytest.raises(MemoryError) as info:
        cc.hist2d([1], [1], nx, ny, 0, 1, 0, 1)
    assert str(info.value) == message


def test_hist2d_equal_to_numpy_on_exact_edges():
    rng = np.random.default_rng(11)
    xs = rng.normal(2.0, 1.0, 30000)
    ys = rng.normal(1.0, 1.0, 30000)
    counts = cc.hist2d(xs, ys, 8, 4, 0.0, 4.0, -1.0, 3.0)
    h, _, _ = np.histogram2d(xs, ys, bins=[8, 4], range=[[0.0, 4.0], [-1.0, 3.0]])
    assert counts == list(h.T.ravel())


def test_hist2d_skips_non_finite_and_outside_points_and_uses_the_shorter_array():
    xs = [0.5, nan, 0.5, inf, 2.0, 0.5, 0.5]
    ys = [0.5, 0.5, -inf, 0.5, 0.5, 1.0]
    assert cc.hist2d(xs, ys, 1, 1, 0, 1, 0, 1) == [2.0]


def test_hist2d_reversed_and_nan_boxes_count_nothing():
    assert cc.hist2d([0.5], [0.5], 2, 2, 1, 0, 0, 1) == [0.0] * 4
    assert cc.hist2d([0.5], [0.5], 2, 2, 0, 1, nan, 1) == [0.0] * 4


def test_hist2d_empty_x_side_uses_unit_width():
    # xlo == xhi: only x == xlo counts, into the first column.
    assert cc.hist2d([3, 3, 4], [0, 0, 0], 2, 1, 3, 3, 0, 1) == [2.0, 0.0]


def test_hist2d_infinite_box_never_fails():
    counts = cc.hist2d([0.0, 1.0], [0.0, 1.0], 2, 2, -inf, inf, -inf, inf)
    assert sum(counts) == 2.0


# ---------------------------------------------------------------- hexbin

def round_half_away(v):
    return math.floor(v + 0.5) if v >= 0 else -math.floor(-v + 0.5)


def widened(a, b):
    lo, hi = (a, b) if a <= b else (b, a)
    if not hi > lo:
        if lo == 0 and hi == 0:
            return -0.1, 0.1
        lo -= abs(lo) * 0.1
        hi += abs(hi) * 0.1
    return lo, hi


def hexbin_reference(xs, ys, gridsize, xlo, xhi, ylo, yhi):
    """The stated rule, written out plainly."""
    nx = max(gridsize, 1)
    ny = max(1, math.floor(nx / math.sqrt(3)))
    xmin, xmax = widened(xlo, xhi)
    ymin, ymax = widened(ylo, yhi)
    e = (xmax - xmin) * 1e-9
    xmin -= e
    sx = (xmax + e - xmin) / nx
    sy = (ymax - ymin) / ny
    a = [[0] * (nx + 1) for _ in range(ny + 1)]
    b = [[0] * nx for _ in range(ny)]
    for x, y in zip(xs, ys):
        if not (math.isfinite(x) and math.isfinite(y)):
            continue
        u, v = (x - xmin) / sx, (y - ymin) / sy
        ja, ka = round_half_away(u), round_half_away(v)
        jb, kb = math.floor(u), math.floor(v)
        da = (u - ja) ** 2 + 3 * (v - ka) ** 2
        db = (u - jb - 0.5) ** 2 + 3 * (v - kb - 0.5) ** 2
        if da <= db:
            if 0 <= ja <= nx and 0 <= ka <= ny:
                a[ka][ja] += 1
        elif 0 <= jb < nx and 0 <= kb < ny:
            b[kb][jb] += 1
    cells = [(xmin + sx * j, ymin + sy * k, float(a[k][j]))
             for k in range(ny + 1) for j in range(nx + 1)]
    cells += [(xmin + sx * (j + 0.5), ymin + sy * (k + 0.5), float(b[k][j]))
              for k in range(ny) for j in range(nx)]
    return cells, sx, sy


def test_hexbin_gridsize_10_has_116_cells():
    cells, sx, sy = cc.hexbin([0.5], [0.5], 10, 0, 1, 0, 1)
    assert len(cells) == 11 * 6 + 10 * 5 == 116
    assert sy == 0.2  # ny = floor(10 / sqrt(3)) = 5
    assert sx == pytest.approx((1 + 2e-9) / 10, rel=1e-15)
    assert cells[0][:2] == pytest.approx((-1e-9, 0.0), abs=1e-18)
    assert cells[66][:2] == pytest.approx((-1e-9 + sx / 2, 0.1), rel=1e-15)
    assert sum(c[2] for c in cells) == 1.0


@pytest.mark.parametrize(
    "box, x_range",
    [
        ((0, 0, 0, 1), (-0.1, 0.1)),
        ((5, 5, 0, 1), (4.5, 5.5)),
        ((-2, -2, 0, 1), (-2.2, -1.8)),
        ((3, 1, 0, 1), (1, 3)),
    ],
)
def test_hexbin_x_range_before_padding(box, x_range):
    cells, sx, _ = cc.hexbin([], [], 4, *box)
    lo, hi = x_range
    e = (hi - lo) * 1e-9
    assert cells[0][0] == pytest.approx(lo - e, rel=1e-12)
    assert sx == pytest.approx((hi - lo + 2 * e) / 4, rel=1e-12)


@pytest.mark.parametrize("seed, gridsize", [(1, 1), (2, 5), (3, 10), (4, 37)])
def test_hexbin_matches_reference(seed, gridsize):
    rnd = random.Random(seed)
    n = 3000
    xs = [rnd.uniform(-0.2, 2.2) for _ in range(n)] + [nan, 1.0, inf]
    ys = [rnd.gauss(0.5, 0.4) for _ in range(n)] + [0.5, nan, 0.5]
    got = cc.hexbin(xs, ys, gridsize, 0.0, 2.0, -0.5, 1.5)
    cells, sx, sy = hexbin_reference(xs, ys, gridsize, 0.0, 2.0, -0.5, 1.5)
    assert got == (cells, sx, sy)


def test_hexbin_counts_every_point_inside_the_range():
    rng = np.random.default_rng(5)
    xs = rng.uniform(0, 10, 200_000)
    ys = rng.uniform(-3, 3, 200_000)
    cells, _, _ = cc.hexbin(xs, ys, 20, 0, 10, -3, 3)
    assert sum(c[2] for c in cells) == 200_000


def test_hexbin_nan_range_degrades_without_counting():
    cells, sx, _ = cc.hexbin([0.5], [0.5], 4, nan, 1, 0, 1)
    assert len(cells) == 5 * 3 + 4 * 2
    assert math.isnan(sx)
    assert all(c[2] == 0.0 for c in cells)


def test_hexbin_huge_gridsize_is_an_orderly_memory_error():
    with pytest.raises(MemoryError) as info:
        cc.hexbin([0.5], [0.5], 2**32 - 1, 0, 1, 0, 1)
    assert str(info.value).startswith("hexbin would allocate ")
    assert str(info.value).endswith(LIMIT_TAIL)


# ---------------------------------------------------------------- result lists

def flat_floats(result):
    """Every float object of a binning result, in order."""
    if isinstance(result, list):
        return result
    if isinstance(result[0], list) and result[0] and isinstance(result[0][0], tuple):
        return [v for cell in result[0] for v in cell] + list(result[1:])  # hexbin
    return result[0] + result[1]  # histogram: edges, counts


@pytest.mark.parametrize(
    "call",
    [
        # Mostly empty bins, some holding the same count, one count past
        # every small number.
        lambda xs, ys: cc.hist2d(xs, ys, 300, 200, 0, 1, 0, 1),
        lambda xs, ys: cc.histogram(xs, 5000, range=(0, 1)),
        lambda xs, ys: cc.hexbin(xs, ys, 30, 0, 1, 0, 1),
    ],
    ids=["hist2d", "histogram", "hexbin"],
)
def test_result_items_each_hold_a_reference(call):
    # Floats of repeated values may be one object; each item must still hold
    # a reference of its own, or freeing the list would free them early.
    xs = np.concatenate([np.full(70_000, 0.5), np.full(3, 0.25), np.linspace(0, 1, 1000)])
    ys = np.concatenate([np.full(70_000, 0.5), np.full(3, 0.75), np.linspace(1, 0, 1000)])
    result = call(xs, ys)
    items = flat_floats(result)
    assert all(type(v) is float for v in items)
    objects = {id(v): v for v in items}
    holders = Counter(id(v) for v in items)
    for key, obj in objects.items():
        # getrefcount's argument, the dict and the loop variable hold three.
        assert sys.getrefcount(obj) - 3 >= holders[key]
    values = {key: obj.hex() for key, obj in objects.items()}
    del result, items, obj
    # Only the dict holds them now, and they still hold their values.
    assert all(sys.getrefcount(obj) - 2 >= 1 for obj in objects.values())
    assert {key: obj.hex() for key, obj in objects.items()} == values


def test_counts_past_the_shared_small_numbers():
    # 70,000 points in one bin, 3 in another, the rest spread: the counts
    # against numpy's, whatever objects carry them.
    xs = np.concatenate([np.full(70_000, 0.5), np.full(3, 0.25), np.linspace(0, 1, 1000)])
    ys = np.concatenate([np.full(70_000, 0.5), np.full(3, 0.75), np.linspace(1, 0, 1000)])
    h, _, _ = np.histogram2d(xs, ys, bins=[64, 32], range=[[0, 1], [0, 1]])
    assert cc.hist2d(xs, ys, 64, 32, 0, 1, 0, 1) == list(h.T.ravel())


# ---------------------------------------------------------------- threads

def test_concurrent_calls_give_the_serial_results():
    rng = np.random.default_rng(9)
    xs, ys = rng.standard_normal(300_000), rng.standard_normal(300_000)
    expected = (cc.histogram(xs, 50), cc.hist2d(xs, ys, 30, 20, -3, 3, -3, 3),
                cc.hexbin(xs, ys, 15, -3, 3, -3, 3))
    results = [None] * 6

    def run(i):
        results[i] = (cc.histogram(xs, 50), cc.hist2d(xs, ys, 30, 20, -3, 3, -3, 3),
                      cc.hexbin(xs, ys, 15, -3, 3, -3, 3))

    threads = [threading.Thread(target=run, args=(i,)) for i in range(6)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert all(r == expected for r in results)


# ---------------------------------------------------------------- large buffers read in place

def reference_bins(values, lo, hi, nb):
    """The counting rule written with numpy: finite values in [lo, hi],
    (v - lo) / w truncated, at most nb - 1."""
    w = (hi - lo) / nb
    inside = values[np.isfinite(values) & (lo <= values) & (values <= hi)]
    return np.minimum(((inside - lo) / w).astype(np.int64), nb - 1)


@pytest.mark.parametrize("n", [2_000_003, 700_001])
def test_histogram_of_a_large_buffer_follows_the_counting_rule(n):
    rng = np.random.default_rng(n)
    values = rng.standard_normal(n)
    values[rng.integers(0, n, 500)] = np.nan
    values[rng.integers(0, n, 50)] = np.inf
    edges, counts = cc.histogram(values, 100)
    finite = values[np.isfinite(values)]
    lo, hi = finite.min(), finite.max()
    assert edges[0] == lo
    expected = np.bincount(reference_bins(values, lo, hi, 100), minlength=100)
    assert counts == list(expected.astype(float))


@pytest.mark.parametrize("nx, ny", [(200, 200), (3, 5000)])  # few bins, and too many to interleave
def test_hist2d_of_large_buffers_follows_the_counting_rule(nx, ny):
    rng = np.random.default_rng(nx)
    xs, ys = rng.standard_normal(1_500_001), rng.standard_normal(1_500_000)
    xs[::777] = np.nan
    counts = cc.hist2d(xs, ys, nx, ny, -3.0, 3.0, -2.0, 2.5)
    n = len(ys)
    x, y = xs[:n], ys
    keep = np.isfinite(x) & np.isfinite(y) & (-3.0 <= x) & (x <= 3.0) & (-2.0 <= y) & (y <= 2.5)
    ix = np.minimum(((x[keep] + 3.0) / 6.0 * nx).astype(np.int64), nx - 1)
    iy = np.minimum(((y[keep] + 2.0) / 4.5 * ny).astype(np.int64), ny - 1)
    expected = np.bincount(iy * nx + ix, minlength=nx * ny)
    assert counts == list(expected.astype(float))


@pytest.mark.skipif(os.environ.get("CORVANTH_TSAN") == "1",
                    reason="the race with the writer is the test's own doing; ThreadSanitizer "
                           "reports it and cannot restore the reading stack to suppress it")
def test_buffers_rewritten_during_the_count_never_crash_or_miscount():
    # Another thread keeps rewriting the arrays with values from everywhere
    # (NaN, infinities, huge and tiny numbers, values on the bin edges) while
    # they are counted in place. The counts are of some mix of old and new
    # values, but every count lands in a bin and none is lost or made up.
    n = 1_000_000
    rng = np.random.default_rng(5)
    xs, ys = rng.standard_normal(n), rng.standard_normal(n)
    hostile = np.array([np.nan, np.inf, -np.inf, 1e308, -1e308, 5e-324, 0.0, -0.0,
                        -3.0, 3.0, 2.9999999999999996, 1e19, -1e19, 4e9, 2.0**63])
    patterns = [rng.choice(hostile, n) for _ in range(3)] + [rng.standard_normal(n)]
    stop = threading.Event()

    def rewrite():
        k = 0
        while not stop.is_set():
            np.copyto(xs, patterns[k % 4])
            np.copyto(ys, patterns[(k + 1) % 4])
            k += 1

    writer = threading.Thread(target=rewrite)
    writer.start()
    try:
        for _ in range(15):
            _, counts = cc.histogram(xs, 64, range=(-3.0, 3.0))
            assert len(counts) == 64 and sum(counts) <= n and min(counts) >= 0
            assert all(c == int(c) for c in counts)
            counts = cc.hist2d(xs, ys, 40, 30, -3.0, 3.0, -3.0, 3.0)
            assert len(counts) == 1200 and sum(counts) <= n and min(counts) >= 0
            cells, _, _ = cc.hexbin(xs, ys, 20, -3.0, 3.0, -3.0, 3.0)
            total = sum(cell[2] for cell in cells)
            assert len(cells) == 21 * 12 + 20 * 11 and total <= n
            edges, counts = cc.histogram(xs, 10)  # its own range, from a first pass
            assert len(edges) == 11 and sum(counts) <= n
    finally:
        stop.set()
        writer.join()
