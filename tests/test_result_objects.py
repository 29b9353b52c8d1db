"""How big results meet Python's cycle collector: tuples of numbers and
strings are left off its lists (they can never be part of a cycle), every
list stays on them (a caller may build a cycle through it), and building a
large contour result sets off no full collection."""

import gc
import weakref

import numpy as np
import pytest

import _corvanth_core as cc


def noisy_field(n, seed=0):
    x, y = np.meshgrid(np.linspace(-3.0, 3.0, n), np.linspace(-3.0, 3.0, n))
    field = np.sin(2.0 * x) * np.cos(1.5 * y)
    return (field + 0.05 * np.random.default_rng(seed).standard_normal((n, n))).ravel()


def contour_point(result):
    return result[0][2][0]


def hexbin_cell(result):
    return result[0][0]


def first_item(result):
    return result[0]


# (call, the piece to look at): every piece is a tuple of numbers or strings.
ACYCLIC_TUPLES = [
    pytest.param(lambda: cc.contour_lines([0.0, 1.0, 0.0, 1.0, 0.0, 1.0], 3, 2, [0.5]),
                 contour_point, id="contour point"),
    pytest.param(lambda: cc.hexbin([0.5], [0.5], 4, 0.0, 1.0, 0.0, 1.0), hexbin_cell,
                 id="hexbin cell"),
    pytest.param(lambda: cc.nice_ticks(0.0, 1.0), first_item, id="tick"),
    pytest.param(lambda: cc.map_colors([0.25, 0.5], bytes(range(256)) * 4, 0.0, 1.0, "linear"),
                 first_item, id="mapped colour"),
    pytest.param(lambda: [cc.srgb_to_linear((10, 20, 30))], first_item, id="float triple"),
    pytest.param(lambda: [cc.linear_to_srgb((0.1, 0.2, 0.3))], first_item, id="rgb triple"),
]


@pytest.mark.parametrize("call, piece", ACYCLIC_TUPLES)
def test_tuples_of_numbers_are_not_tracked(call, piece):
    item = piece(call())
    assert isinstance(item, tuple)
    assert all(isinstance(v, (int, float, str)) for v in item)
    assert not gc.is_tracked(item)


def test_contour_containers_are_tracked():
    result = cc.contour_lines(noisy_field(40), 40, 40, [-0.5, 0.0, 0.5])
    assert len(result) > 10
    assert gc.is_tracked(result)
    for line in result:
        assert gc.is_tracked(line)  # holds a list, which a caller may change
        assert gc.is_tracked(line[2])


class Holder:
    pass


def test_a_cycle_through_a_contour_list_is_collected():
    result = cc.contour_lines(noisy_field(20), 20, 20, [0.0])
    points = result[0][2]
    holder = Holder()
    holder.points = points
    points.append(holder)
    alive = weakref.ref(holder)
    del result, points, holder
    gc.collect()
    assert alive() is None


def test_a_large_contour_result_sets_off_no_full_collection():
    flat = noisy_field(400)
    full = []

    def watch(phase, info):
        if phase == "start" and info["generation"] == 2:
            full.append(info)

    gc.collect()
    gc.callbacks.append(watch)
    try:
        result = cc.contour_lines(flat, 400, 400, list(np.linspace(-0.9, 0.9, 10)))
    finally:
        gc.callbacks.remove(watch)
    assert sum(len(line[2]) for line in result) > 50_000
    assert full == []
