"""gaussian_kde: worked examples and a numpy evaluation of the stated sum."""

import math

import numpy as np
import pytest

import _corvanth_core as cc

PEAK = 0.3989422804014327  # 1 / sqrt(2 pi)
SQRT_TWO_PI = 2.5066282746310002


def reference(samples, grid, h):
    s = np.asarray(samples, dtype=float)
    g = np.asarray(grid, dtype=float)
    z = (g[:, None] - s[None, :]) / h
    return np.exp(-0.5 * z * z).sum(axis=1) / (h * len(s) * SQRT_TWO_PI)


def scott(samples):
    s = np.asarray(samples, dtype=float)
    return len(s) ** -0.2 * s.std()  # population standard deviation


@pytest.mark.parametrize(
    "samples, grid, bandwidth, expected",
    [
        ([], [0, 1], 0, [0.0, 0.0]),
        ([], [], 1, []),
        ([1, 2], [], 1, []),
        ([0], [0], 1, [PEAK]),
        ([2, 2, 2], [2], 0, [PEAK]),  # zero spread: bandwidth 1
        ([7], [7], math.nan, [PEAK]),  # a single sample has no spread either
    ],
)
def test_kde_examples(samples, grid, bandwidth, expected):
    assert cc.gaussian_kde(samples, grid, bandwidth) == expected


@pytest.mark.parametrize("bandwidth", [0, -1, math.nan])
def test_kde_scott_rule(bandwidth):
    h = 2 ** -0.2 * 0.5
    expected = 2 * math.exp(-0.5 * (0.5 / h) ** 2) / (h * 2 * SQRT_TWO_PI)
    assert cc.gaussian_kde([0, 1], [0.5], bandwidth) == [pytest.approx(expected, rel=1e-15)]


@pytest.mark.parametrize("seed, bandwidth", [(1, 0.0), (2, 0.3), (3, -2.0), (4, 5.0)])
def test_kde_matches_numpy_sum(seed, bandwidth):
    rng = np.random.default_rng(seed)
    samples = np.concatenate([rng.normal(0, 1, 700), rng.normal(4, 0.5, 300 + seed)])
    grid = np.linspace(-4, 7, 301)
    h = bandwidth if bandwidth > 0 else scott(samples)
    got = cc.gaussian_kde(samples, grid, bandwidth)
    assert got == pytest.approx(list(reference(samples, grid, h)), rel=1e-12, abs=1e-300)


@pytest.mark.parametrize("distance", [0.0, 30.0, 37.5, 38.0, 38.5, 38.6, 38.7, 40.0, 1e6])
def test_kde_kernels_far_in_the_tail(distance):
    # exp(-0.5 z^2) for z around 38 is subnormal, and below about exp(-746)
    # it is 0: a narrow bandwidth puts most kernel values there.
    h = 0.01
    samples = [0.0, 0.0, 0.0, 0.0, 0.0]  # a whole vector of equal kernels
    got = cc.gaussian_kde(samples, [distance * h], h)[0] * (h * 5 * SQRT_TWO_PI) / 5
    expected = math.exp(-0.5 * distance * distance)
    assert got == pytest.approx(expected, rel=1e-12, abs=5e-324)


def test_kde_nan_sample_makes_every_density_nan():
    for bandwidth in (0.0, 1.0):
        out = cc.gaussian_kde([0.0, math.nan, 1.0], [0.0, 5.0], bandwidth)
        assert all(math.isnan(v) for v in out)


def test_kde_infinite_sample_with_automatic_bandwidth():
    # The spread is NaN, which is not greater than 0, so h = 1; the infinite
    # sample's kernel is 0 everywhere.
    assert cc.gaussian_kde([math.inf, 0.0], [0.0], 0) == [pytest.approx(PEAK / 2, rel=1e-15)]


def test_kde_integrates_to_one():
    rng = np.random.default_rng(8)
    grid = np.linspace(-10, 10, 4001)
    density = np.array(cc.gaussian_kde(rng.standard_normal(500), grid, 0))
    assert np.trapezoid(density, grid) == pytest.approx(1.0, abs=1e-9)


def test_kde_argument_errors():
    with pytest.raises(TypeError, match="argument 'grid': "):
        cc.gaussian_kde([1.0], "abc", 1.0)
    with pytest.raises(TypeError, match="argument 'bandwidth': "):
        cc.gaussian_kde([1.0], [1.0], "wide")
