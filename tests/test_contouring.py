"""contour_lines and contourf_image: worked examples, and small references of
marching squares with stitching and of the filled-contour pixel rule,
compared on seeded random grids."""

import math
import random
import threading

import numpy as np
import pytest

import _corvanth_core as cc

nan, inf = math.nan, math.inf


# ------------------------------------------------ reference marching squares

def crossing(level, a, b):
    return 0.5 if b == a else (level - a) / (b - a)


def reference_segments(v, w, h, level):
    segs = []
    for r in range(h - 1):
        for c in range(w - 1):
            tl, tr = v[r * w + c], v[r * w + c + 1]
            bl, br = v[(r + 1) * w + c], v[(r + 1) * w + c + 1]
            if not all(math.isfinite(x) for x in (tl, tr, br, bl)):
                continue
            case = 8 * (tl >= level) + 4 * (tr >= level) + 2 * (br >= level) + (bl >= level)
            k = r * w + c
            pts = {
                "T": ((c + crossing(level, tl, tr), r), 2 * k),
                "R": ((c + 1, r + crossing(level, tr, br)), 2 * (k + 1) + 1),
                "B": ((c + crossing(level, bl, br), r + 1), 2 * (k + w)),
                "L": ((c, r + crossing(level, tl, bl)), 2 * k + 1),
            }
            table = {1: ["BL"], 14: ["BL"], 2: ["RB"], 13: ["RB"], 3: ["RL"], 12: ["RL"],
                     4: ["TR"], 11: ["TR"], 6: ["TB"], 9: ["TB"], 7: ["TL"], 8: ["TL"]}
            if case in (5, 10):
                m = (tl + tr + br + bl) / 4
                if (case == 5 and m >= level) or (case == 10 and m < level):
                    pairs = ["LT", "RB"]
                else:
                    pairs = ["TR", "BL"]
            else:
                pairs = table.get(case, [])
            for a, b in pairs:
                (p0, e0), (p1, e1) = pts[a], pts[b]
                segs.append((p0, p1, e0, e1))
    return segs


def reference_stitch(segs):
    by_edge = {}
    for i, (_, _, e0, e1) in enumerate(segs):
        by_edge.setdefault(e0, []).append(i)
        by_edge.setdefault(e1, []).append(i)
    visited = [False] * len(segs)

    def trace(s, start):
        p0, p1, e0, e1 = segs[s]
        points = [p0 if start == e0 else p1]
        entered = start
        while True:
            visited[s] = True
            p0, p1, e0, e1 = segs[s]
            exit_edge, exit_point = (e1, p1) if e0 == entered else (e0, p0)
            if exit_edge == start:
                return True, points
            points.append(exit_point)
            nxt = [t for t in by_edge.get(exit_edge, []) if not visited[t]]
            if not nxt:
                return False, points
            s, entered = nxt[0], exit_edge

    lines = []
    for i, (_, _, e0, e1) in enumerate(segs):
        if visited[i]:
            continue
        if by_edge[e0] == [i]:
            lines.append(trace(i, e0))
        elif by_edge[e1] == [i]:
            lines.append(trace(i, e1))
    for i, (_, _, e0, _) in enumerate(segs):
        if not visited[i]:
            lines.append(trace(i, e0))
    return lines


def reference_contour_lines(v, w, h, levels):
    out = []
    for index, level in enumerate(levels):
        for closed, points in reference_stitch(reference_segments(v, w, h, level)):
            out.append((index, closed, [(float(x), float(y)) for x, y in points]))
    return out


# ------------------------------------------------ contour_lines

def test_single_peak_gives_one_closed_line_in_order():
    v = [0, 0, 0,
         0, 1, 0,
         0, 0, 0]
    assert cc.contour_lines(v, 3, 3, [0.5]) == [
        (0, True, [(1.0, 0.5), (0.5, 1.0), (1.0, 1.5), (1.5, 1.0)])]


def test_two_by_two_gives_one_open_line():
    assert cc.contour_lines([0, 1, 0, 1], 2, 2, [0.5]) == [(0, False, [(0.5, 0.0), (0.5, 1.0)])]


def test_saddle_with_centre_at_level_cuts_off_the_low_corners():
    # TL = 1, TR = 0, BL = 0, BR = 1: mean 0.5 >= 0.5, so T-R and B-L.
    assert cc.contour_lines([1, 0, 0, 1], 2, 2, [0.5]) == [
        (0, False, [(0.5, 0.0), (1.0, 0.5)]),
        (0, False, [(0.5, 1.0), (0.0, 0.5)]),
    ]


def test_saddle_with_centre_below_level_joins_the_high_corners():
    # mean 0.5 < 0.6: the high corners stay apart, L-T and R-B.
    assert cc.contour_lines([1, 0, 0, 1], 2, 2, [0.6]) == [
        (0, False, [(0.0, 0.4), (0.4, 0.0)]),
        (0, False, [(1.0, 0.6), (0.6, 1.0)]),
    ]


def test_nan_cell_splits_a_line():
    row0 = [0.0] * 6
    row1 = [1.0] * 6
    assert cc.contour_lines(row0 + row1, 6, 2, [0.5]) == [
        (0, False, [(float(x), 0.5) for x in range(6)])]
    row1[3] = nan  # both cells touching (3, 1) are skipped
    assert cc.contour_lines(row0 + row1, 6, 2, [0.5]) == [
        (0, False, [(0.0, 0.5), (1.0, 0.5), (2.0, 0.5)]),
        (0, False, [(5.0, 0.5), (4.0, 0.5)]),
    ]


def test_levels_keep_their_order_and_index():
    v = [0, 1, 2,
         0, 1, 2]
    lines = cc.contour_lines(v, 3, 2, [1.5, 0.5, 7.0, 0.5])
    assert [(i, pts[0][0]) for i, _, pts in lines] == [(0, 1.5), (1, 0.5), (3, 0.5)]
    assert all(type(i) is int and type(c) is bool for i, c, _ in lines)


def test_non_finite_levels_give_no_lines():
    assert cc.contour_lines([0, 1, 0, 1], 2, 2, [nan, inf, -inf]) == []


@pytest.mark.parametrize("w, h", [(1, 5), (5, 1), (0, 0), (0, 7)])
def test_narrow_grids_have_no_lines(w, h):
    assert cc.contour_lines([1.0] * 5, w, h, [0.5]) == []


@pytest.mark.parametrize(
    "call, message",
    [
        (lambda: cc.contour_lines([0] * 5, 3, 2, [0.5]),
         "contour_lines: grid is 3x2 = 6 values but only 5 were given; "
         "rows must all be the same length"),
        (lambda: cc.contour_lines([0] * 5, 70000, 70000, [0.5]),
         "contour_lines: grid shape 70000x70000 overflows"),
        (lambda: cc.contour_lines([0], 1, 2, [0.5]),
         "contour_lines: grid is 1x2 = 2 values but only 1 were given; "
         "rows must all be the same length"),
        (lambda: cc.contourf_image([0] * 3, 2, 2, [0, 1], b"\0" * 4, 1),
         "contourf_image: grid is 2x2 = 4 values but only 3 were given; "
         "rows must all be the same length"),
        (lambda: cc.contourf_image([0], 65536, 65536, [0, 1], b"\0" * 4, 1),
         "contourf_image: grid shape 65536x65536 overflows"),
    ],
)
def test_grid_checks(call, message):
    with pytest.raises(ValueError) as info:
        call()
    assert str(info.value) == message


def test_extra_values_are_ignored():
    assert cc.contour_lines([0, 1, 0, 1, 99, 99], 2, 2, [0.5]) == \
        cc.contour_lines([0, 1, 0, 1], 2, 2, [0.5])


@pytest.mark.parametrize("seed", range(40))
def test_contour_lines_match_reference_on_random_grids(seed):
    rnd = random.Random(seed)
    w, h = rnd.randint(2, 9), rnd.randint(2, 9)
    # Few distinct values, so levels land on values and saddles are common.
    v = [float(rnd.randint(0, 3)) for _ in range(w * h)]
    if seed % 3 == 0:
        for _ in range(rnd.randint(1, 4)):
            v[rnd.randrange(w * h)] = rnd.choice([nan, inf, -inf])
    levels = [0.5, 1.0, 1.5, 2.0, rnd.uniform(0, 3)]
    assert cc.contour_lines(v, w, h, levels) == reference_contour_lines(v, w, h, levels)


@pytest.mark.parametrize("seed", range(3))
def test_contour_lines_match_reference_on_smooth_fields(seed):
    rng = np.random.default_rng(seed)
    w, h = 60, 45
    x, y = np.meshgrid(np.linspace(0, 6, w), np.linspace(0, 4, h))
    v = np.sin(x + rng.uniform(0, 3)) * np.cos(y * rng.uniform(0.5, 2)) + 0.1 * rng.standard_normal((h, w))
    flat = v.ravel().tolist()
    levels = [-0.5, 0.0, 0.3, 0.8]
    got = cc.contour_lines(v.ravel(), w, h, levels)
    assert got == reference_contour_lines(flat, w, h, levels)
    assert any(closed for _, closed, _ in got) and any(not closed for _, closed, _ in got)


def test_closed_lines_come_after_open_ones_in_each_level():
    v = [1, 0, 0, 0, 0,
         0, 0, 0, 0, 0,
         0, 0, 0, 1, 0,
         0, 0, 0, 0, 0]
    lines = cc.contour_lines(v, 5, 4, [0.5])
    assert [closed for _, closed, _ in lines] == [False, True]


def test_many_rows_are_joined_in_order():
    # Tall enough for several row bands of work.
    rng = np.random.default_rng(4)
    w, h = 40, 300
    v = rng.standard_normal(w * h)
    assert cc.contour_lines(v, w, h, [0.0, 1.2]) == \
        reference_contour_lines(v.tolist(), w, h, [0.0, 1.2])


# ------------------------------------------------ contourf_image

LUT3 = bytes([10, 11, 12, 13, 20, 21, 22, 23, 30, 31, 32, 33])


def reference_contourf(v, w, h, edges, lut, upsample):
    if w < 2 or h < 2 or len(edges) < 2:
        return b"", 0, 0
    g = max(upsample, 1)
    ow, oh = g * (w - 1) + 1, g * (h - 1) + 1
    out = bytearray(ow * oh * 4)
    eps = abs(edges[-1] - edges[0]) * 1e-9
    n = len(edges)
    for i in range(oh):
        y = (oh - 1 - i) / g
        r0 = math.floor(y)
        fy = y - r0
        r1 = min(r0 + 1, h - 1)
        for j in range(ow):
            x = j / g
            c0 = math.floor(x)
            fx = x - c0
            c1 = min(c0 + 1, w - 1)
            corners = [v[r0 * w + c0], v[r0 * w + c1], v[r1 * w + c0], v[r1 * w + c1]]
            if not all(math.isfinite(c) for c in corners):
                continue
            a = corners[0] + fx * (corners[1] - corners[0])
            b = corners[2] + fx * (corners[3] - corners[2])
            val = a + fy * (b - a)
            if val < edges[0] - eps or val > edges[-1] + eps:
                continue
            band = next((k - 1 for k in range(1, n - 1) if val < edges[k]), n - 2)
            out[4 * (i * ow + j):4 * (i * ow + j) + 4] = lut[4 * band:4 * band + 4]
    return bytes(out), ow, oh


def pixels(rgba, width):
    return [[tuple(rgba[4 * (r * width + c):4 * (r * width + c) + 4]) for c in range(width)]
            for r in range(len(rgba) // (4 * width))]


def test_contourf_top_row_comes_from_the_last_data_row():
    rgba, w, h = cc.contourf_image([0, 0, 2, 2], 2, 2, [-1, 1, 3], LUT3[:8], 1)
    assert (w, h) == (2, 2)
    assert pixels(rgba, 2) == [[(20, 21, 22, 23)] * 2, [(10, 11, 12, 13)] * 2]


def test_contourf_bands_at_the_edges():
    span = 3.0
    values = [1.0, 0.0, 3.0 + 0.5e-9 * span, 3.0 + 2e-9 * span, -1e-6, 2.0]
    # Two equal rows: with upsample 1 every pixel is exactly its data value.
    rgba, w, h = cc.contourf_image(values * 2, 6, 2, [0, 1, 2, 3], LUT3, 1)
    assert (w, h) == (6, 2)
    top, bottom = pixels(rgba, w)
    assert top == bottom == [
        (20, 21, 22, 23),  # on an inner edge: the band above
        (10, 11, 12, 13),  # on the first edge: the first band
        (30, 31, 32, 33),  # just above the last edge, within the epsilon
        (0, 0, 0, 0),      # beyond it
        (0, 0, 0, 0),      # below the first edge
        (30, 31, 32, 33),  # on the last inner edge: the last band
    ]


def test_contourf_non_finite_corner_leaves_pixels_transparent():
    # Upsampled 2x: every pixel reads corners from both columns; only the top
    # image row (data row 1, alone) avoids the NaN at data (1, 0), even where
    # the NaN's weight would be zero.
    rgba, w, h = cc.contourf_image([0.5, nan, 0.5, 0.5], 2, 2, [0, 1], b"\xff" * 4, 2)
    assert (w, h) == (3, 3)
    white, clear = (255, 255, 255, 255), (0, 0, 0, 0)
    assert pixels(rgba, w) == [[white] * 3, [clear] * 3, [clear] * 3]


@pytest.mark.parametrize("seed", range(12))
def test_contourf_matches_reference(seed):
    rnd = random.Random(seed)
    w, h = rnd.randint(2, 6), rnd.randint(2, 6)
    v = [rnd.uniform(-1, 4) for _ in range(w * h)]
    if seed % 4 == 0:
        v[rnd.randrange(w * h)] = nan
    edges = sorted(rnd.uniform(-0.5, 3.5) for _ in range(rnd.randint(2, 6)))
    lut = bytes(rnd.randrange(256) for _ in range(4 * (len(edges) - 1)))
    upsample = rnd.randint(0, 4)
    assert cc.contourf_image(v, w, h, edges, lut, upsample) == \
        reference_contourf(v, w, h, edges, lut, upsample)


@pytest.mark.parametrize("edges", [[3, 1, 2, 0], [0, nan, 2, 3], [2, 2, 2], [0, 5, 1, 3]])
def test_contourf_edges_out_of_order_follow_the_smallest_k_rule(edges):
    rnd = random.Random(len(edges))
    v = [rnd.uniform(-1, 4) for _ in range(20)]
    lut = bytes(range(4 * (len(edges) - 1)))
    assert cc.contourf_image(v, 5, 4, edges, lut, 3) == \
        reference_contourf(v, 5, 4, edges, lut, 3)


@pytest.mark.parametrize(
    "w, h, edges",
    [(1, 4, [0, 1]), (4, 1, [0, 1]), (2, 2, [0]), (2, 2, []), (0, 0, [0, 1])],
)
def test_contourf_empty_results(w, h, edges):
    assert cc.contourf_image([0.5] * 4, w, h, edges, b"", 3) == (b"", 0, 0)


def test_contourf_short_band_lut_is_a_value_error_naming_it():
    with pytest.raises(ValueError) as info:
        cc.contourf_image([0, 1, 2, 3], 2, 2, [0, 1, 2, 3], LUT3[:11], 1)
    assert "band_lut" in str(info.value)
    # Exactly 4 bytes per band is enough; more are ignored.
    assert cc.contourf_image([0, 1, 2, 3], 2, 2, [0, 1, 2, 3], LUT3 + b"xyz", 1) == \
        cc.contourf_image([0, 1, 2, 3], 2, 2, [0, 1, 2, 3], LUT3, 1)


def test_contourf_band_lut_kinds():
    expected = cc.contourf_image([0, 1, 2, 3], 2, 2, [0, 1.5, 3], LUT3[:8], 2)
    assert cc.contourf_image([0, 1, 2, 3], 2, 2, [0, 1.5, 3], list(LUT3[:8]), 2) == expected
    assert cc.contourf_image([0, 1, 2, 3], 2, 2, [0, 1.5, 3], bytearray(LUT3[:8]), 2) == expected
    with pytest.raises(TypeError, match="argument 'band_lut': "):
        cc.contourf_image([0, 1, 2, 3], 2, 2, [0, 1.5, 3], "abcdefgh", 2)


@pytest.mark.parametrize(
    "w, h, upsample, message",
    [
        (2, 2, 100000, "contourf_image would allocate 100001 x 100001 px (40.0 GB, "),
        (2, 2, 2**32 - 1, "contourf_image would allocate 4294967296 x 4294967296 px "
         "(73786976294.8 GB, "),
        (2, 2, 31622, "contourf_image would allocate 31623 x 31623 px (4.0 GB, "),
        (3, 2, 2**31, "contourf_image would allocate 4294967297 x 2147483649 px "
         "(36893488173.2 GB, "),
    ],
)
def test_contourf_allocation_limit(w, h, upsample, message):
    values = [0.0] * (w * h)
    with pytest.raises(MemoryError) as info:
        cc.contourf_image(values, w, h, [0, 1], b"\0" * 4, upsample)
    assert str(info.value) == message + "limit 4 GB); reduce the resolution or the bin count"


def test_concurrent_contouring_gives_the_serial_results():
    rng = np.random.default_rng(2)
    v = rng.standard_normal(200 * 150)
    expected = (cc.contour_lines(v, 200, 150, [0.0, 1.0]),
                cc.contourf_image(v, 200, 150, [-2, 0, 2], LUT3[:8], 2))
    results = [None] * 4

    def run(i):
        results[i] = (cc.contour_lines(v, 200, 150, [0.0, 1.0]),
                      cc.contourf_image(v, 200, 150, [-2, 0, 2], LUT3[:8], 2))

    threads = [threading.Thread(target=run, args=(i,)) for i in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert all(r == expected for r in results)
