"""nice_ticks: the worked examples, a pure-Python reference of the stated
algorithm on seeded random intervals, and the argument errors."""

import math
import random
import sys

import pytest

import _corvanth_core as cc

# --- reference ----------------------------------------------------------------


def pow10(k):
    """10 ** k as C's pow gives it: inf on overflow instead of an exception."""
    try:
        return 10.0**k
    except OverflowError:
        return math.inf


def floor_log10(x):
    if x == 0:
        return -math.inf
    return float(math.floor(math.log10(x)))


def div(a, b):
    """a / b with IEEE results for a zero divisor, as C gives them."""
    if b != 0:
        return a / b
    if a == 0 or math.isnan(a):
        return math.nan
    return math.copysign(math.inf, a) * math.copysign(1, b)


def fceil(x):
    return x if not math.isfinite(x) else float(math.ceil(x))


def ffloor(x):
    return x if not math.isfinite(x) else float(math.floor(x))


def round_half_away(x):
    whole = math.trunc(x)
    if abs(x - whole) >= 0.5:
        whole += 1 if x > 0 else -1
    return float(whole)


def is_normal(x):
    return math.isfinite(x) and abs(x) >= sys.float_info.min


def ref_nice_step(span, n):
    base = pow10(floor_log10(span / n))  # n >= 2
    limit = (n - 1) + 1e-9
    for factor in (1.0, 2.0, 2.5, 5.0):
        if div(span, factor * base) <= limit:
            return factor * base
    return 10 * base


def ref_round12(v):
    if v != 0 and math.isfinite(v):
        q = pow10(11 - floor_log10(abs(v)))
        if math.isfinite(q) and q != 0:
            v = round_half_away(v * q) / q
    return 0.0 if v == 0 else v


def saturate(d):
    if math.isnan(d):
        return 0
    if d >= 2.0**63:
        return 2**63 - 1
    if d <= -(2.0**63):
        return -(2**63)
    return int(d)


def ref_values(vmin, vmax, n):
    lo, hi = (vmin, vmax) if vmin <= vmax else (vmax, vmin)
    if not math.isfinite(lo) or not math.isfinite(hi) or vmin == vmax:
        return [lo]
    span = hi - lo
    t = ref_nice_step(abs(span), n) if span != 0 and math.isfinite(span) else 1.0
    e = t * 1e-9
    k0 = fceil(div(lo - e, t))
    k1 = ffloor(div(hi + e, t))
    intervals = saturate(k1 - k0)
    if intervals < 0:
        return [lo, hi]
    if (intervals + 1) * 200 > 4e9:
        raise MemoryError
    values = []
    for i in range(intervals + 1):
        k = k0 + i
        if not k <= k1 + 0.5:
            break
        values.append(ref_round12(t * k))
    return values


def ref_decimals(u):
    if not is_normal(u):
        return 0
    for d in range(18):
        p = abs(u) * 10.0**d
        if p >= 0.999999999 and abs(p - round_half_away(p)) < p * 1e-6:
            return d
    return 17


def ref_label(v, d):
    if math.isnan(v):
        text = "NaN"
    elif math.isinf(v):
        text = "inf" if v > 0 else "-inf"
    else:
        text = f"{0.0 if v == 0 else v:.{d}f}"
    if len(text) > 1 and text.startswith("-0") and set(text[1:]) <= set("0."):
        text = text[1:]
    return text


def ref_nice_ticks(vmin, vmax, max_ticks=7):
    n = float(max_ticks) if max_ticks >= 2 else 2.0
    values = ref_values(vmin, vmax, n)
    span = 0.0 if math.isnan(vmin) or math.isnan(vmax) else abs(vmax - vmin)
    u = ref_nice_step(span, n) if is_normal(span) else 1.0
    d = ref_decimals(u)
    return [(v, ref_label(v, d)) for v in values]


# --- worked examples ------------------------------------------------------------


def labels(ticks):
    return [label for _, label in ticks]


def values(ticks):
    return [value for value, _ in ticks]


@pytest.mark.parametrize(
    "args, expected",
    [
        ((0, 1), [(0.0, "0.0"), (0.2, "0.2"), (0.4, "0.4"), (0.6, "0.6"), (0.8, "0.8"), (1.0, "1.0")]),
        ((0, 100), [(0.0, "0"), (20.0, "20"), (40.0, "40"), (60.0, "60"), (80.0, "80"), (100.0, "100")]),
        ((0, 1, 3), [(0.0, "0.0"), (0.5, "0.5"), (1.0, "1.0")]),
        ((0, 2.5, 2), [(0.0, "0.0"), (2.5, "2.5")]),
        ((3, 3), [(3.0, "3")]),
        ((0.31, 0.34, 2), [(0.31, "0.31"), (0.34, "0.34")]),
        ((-1, 1), [(-1.0, "-1.0"), (-0.5, "-0.5"), (0.0, "0.0"), (0.5, "0.5"), (1.0, "1.0")]),
        ((0, math.inf), [(0.0, "0")]),
        # 0.6 / 7 gives base 0.01; only 10 x base cuts 0.6 into at most 6 intervals.
        ((0, 0.6), [(0.0, "0.0"), (0.1, "0.1"), (0.2, "0.2"), (0.3, "0.3"), (0.4, "0.4"), (0.5, "0.5"), (0.6, "0.6")]),
        # max_ticks 0 and 1 count as 2: step 5 over [0, 5].
        ((0, 5, 0), [(0.0, "0"), (5.0, "5")]),
        ((0, 5, 1), [(0.0, "0"), (5.0, "5")]),
    ],
)
def test_worked_examples(args, expected):
    assert cc.nice_ticks(*args) == expected


def test_three_tenths_come_out_exact():
    ticks = cc.nice_ticks(0, 0.6)
    assert 0.1 * 3 != 0.3
    assert values(ticks)[3] == 0.3


def test_reversed_interval_gives_the_same_ticks():
    assert cc.nice_ticks(5, 0) == cc.nice_ticks(0, 5)


def test_zero_is_positive_and_unsigned():
    for value, label in cc.nice_ticks(-1, 1) + cc.nice_ticks(-3e-7, 2e-7):
        if value == 0:
            assert math.copysign(1, value) == 1
            assert not label.startswith("-")


@pytest.mark.parametrize(
    "args, expected",
    [
        ((math.nan, 1), [(1.0, "1")]),  # lo is the second argument
        ((-math.inf, 0), [(-math.inf, "-inf")]),
        ((1, -math.inf), [(-math.inf, "-inf")]),
        ((0, math.nan), [(math.nan, "NaN")]),
    ],
)
def test_non_finite_bounds_give_one_tick(args, expected):
    (value, label), = cc.nice_ticks(*args)
    (want_value, want_label), = expected
    assert label == want_label
    assert value == want_value or (math.isnan(value) and math.isnan(want_value))


def test_interval_one_ulp_wide_terminates():
    # The tick index is near 2**54 here, where adding 1 to a double changes
    # nothing; the rounding of the index bounds may add a few repeats.
    ticks = cc.nice_ticks(1.0, math.nextafter(1.0, 2.0))
    assert 1 <= len(ticks) <= 16
    assert set(values(ticks)) == {1.0}


@pytest.mark.parametrize("args", [(0, 1, 2**32 - 1), (-1e308, 1e308), (0, 1e300, 2**31)])
def test_lists_too_large_to_build_are_refused(args):
    with pytest.raises(MemoryError) as info:
        cc.nice_ticks(*args)
    assert str(info.value).startswith("nice_ticks would allocate ")
    assert "limit 4 GB" in str(info.value)


def test_many_ticks_below_the_limit():
    ticks = cc.nice_ticks(0, 1, 10001)
    assert len(ticks) == 10001
    assert ticks[1] == (0.0001, "0.0001")


# --- reference comparison -----------------------------------------------------


def random_bound(rng):
    kind = rng.random()
    if kind < 0.05:
        return rng.choice([0.0, -0.0, math.nan, math.inf, -math.inf, 5e-324, 1e-310, 1.7e308])
    return rng.uniform(-1000, 1000) * 10.0 ** rng.randint(-15, 15)


def random_case(rng):
    vmin = random_bound(rng)
    shape = rng.random()
    if shape < 0.15:
        vmax = vmin
    elif shape < 0.35 and math.isfinite(vmin):
        # Narrow intervals, down to a few ulps, where rounding decides.
        vmax = vmin + abs(vmin) * 10.0 ** rng.uniform(-16, -3) * rng.choice([-1, 1])
    elif shape < 0.5 and math.isfinite(vmin):
        vmax = -vmin
    else:
        vmax = random_bound(rng)
    return vmin, vmax, rng.choice([0, 1, 2, 3, 4, 5, 7, 7, 7, 10, 12, 25])


def same_ticks(got, want):
    if len(got) != len(want):
        return False
    for (gv, gl), (wv, wl) in zip(got, want):
        if gl != wl:
            return False
        if not (gv == wv or (math.isnan(gv) and math.isnan(wv))):
            return False
        if gv == 0 and math.copysign(1, gv) != math.copysign(1, wv):
            return False
    return True


@pytest.mark.parametrize("seed", range(4))
def test_matches_the_reference_on_random_intervals(seed):
    rng = random.Random(seed)
    for _ in range(2500):
        vmin, vmax, n = random_case(rng)
        try:
            want = ref_nice_ticks(vmin, vmax, n)
        except MemoryError:
            with pytest.raises(MemoryError):
                cc.nice_ticks(vmin, vmax, n)
            continue
        got = cc.nice_ticks(vmin, vmax, n)
        assert same_ticks(got, want), (vmin, vmax, n, got, want)
        span = abs(vmax - vmin)
        if len(got) > 2 and span >= 1e-6 * max(abs(vmin), abs(vmax)) and math.isfinite(span):
            # The step bound; it holds unless the interval is so narrow that
            # the tick indices themselves round.
            assert len(got) <= max(n, 2) + 1
            assert values(got) == sorted(values(got))


# --- arguments ----------------------------------------------------------------


@pytest.mark.parametrize(
    "kwargs, error, text",
    [
        (dict(vmin="0"), TypeError, "argument 'vmin': "),
        (dict(vmax=None), TypeError, "argument 'vmax': "),
        (dict(max_ticks=7.0), TypeError, "argument 'max_ticks': "),
        (dict(max_ticks=-1), OverflowError, ""),
        (dict(max_ticks=2**32), OverflowError, "out of range integral type conversion attempted"),
    ],
)
def test_arguments_that_do_not_convert(kwargs, error, text):
    args = dict(vmin=0, vmax=1)
    args.update(kwargs)
    with pytest.raises(error) as info:
        cc.nice_ticks(**args)
    assert text in str(info.value)


def test_keywords_and_default():
    assert cc.nice_ticks(vmax=1, vmin=0) == cc.nice_ticks(0, 1, 7)
