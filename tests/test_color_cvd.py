"""Colour-vision deficiency simulation and the colormap metrics."""

import itertools
import math
import warnings

import pytest

import _corvanth_core as cc

KINDS = ["protanopia", "deuteranopia", "tritanopia"]

# Machado, Oliveira and Fernandes (2009), severity 1.0.
MATRICES = {
    "protanopia": [[0.152286, 1.052583, -0.204868], [0.114503, 0.786281, 0.099216],
                   [-0.003882, -0.048116, 1.051998]],
    "deuteranopia": [[0.367322, 0.860646, -0.227968], [0.280085, 0.672501, 0.047413],
                     [-0.011820, 0.042940, 0.968881]],
    "tritanopia": [[1.255528, -0.076749, -0.178779], [-0.078411, 0.930809, 0.147602],
                   [0.004733, 0.691367, 0.303900]],
}


def decode(b):
    v = b / 255
    return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4


def encode_byte(c):
    e = 12.92 * c if c <= 0.0031308 else 1.055 * c ** (1 / 2.4) - 0.055
    if not e > 0:
        return 0
    v = min(e, 1.0) * 255
    return int(math.floor(v) + (1 if v - math.floor(v) >= 0.5 else 0))


def simulate_reference(rgb, kind):
    lin = [decode(b) for b in rgb]
    return tuple(encode_byte(sum(m * c for m, c in zip(row, lin))) for row in MATRICES[kind])


def test_matrices_agree_with_colour_science():
    colour = pytest.importorskip("colour")
    names = {"protanopia": "Protanomaly", "deuteranopia": "Deuteranomaly",
             "tritanopia": "Tritanomaly"}
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        for kind, name in names.items():
            published = colour.blindness.matrix_cvd_Machado2009(name, 1.0)
            assert published.tolist() == MATRICES[kind]


@pytest.mark.parametrize("kind", KINDS)
def test_simulation_matches_reference(kind):
    for rgb in itertools.product((0, 20, 64, 128, 190, 255), repeat=3):
        got = cc.simulate_cvd(rgb, kind)
        expected = simulate_reference(rgb, kind)
        assert all(abs(a - b) <= 1 for a, b in zip(got, expected)), (rgb, got, expected)
    assert cc.simulate_cvd((255, 0, 0), kind) == simulate_reference((255, 0, 0), kind)


@pytest.mark.parametrize("kind", KINDS)
def test_white_and_black_are_kept(kind):
    assert cc.simulate_cvd((255, 255, 255), kind) == (255, 255, 255)
    assert cc.simulate_cvd((0, 0, 0), kind) == (0, 0, 0)


def test_red_and_green_merge_for_deuteranopes():
    red = cc.simulate_cvd((200, 60, 0), "deuteranopia")
    green = cc.simulate_cvd((90, 110, 0), "deuteranopia")
    assert cc.cam16ucs_distance(red, green) < 0.5 * cc.cam16ucs_distance((200, 60, 0), (90, 110, 0))


@pytest.mark.parametrize("kind, shown", [
    ("Protanopia", '"Protanopia"'),
    ("PROTANOPIA", '"PROTANOPIA"'),
    ("", '""'),
    ('say "hi"\n', r'"say \"hi\"\n"'),
    ("tab\there\\", r'"tab\there\\"'),
    ("nul\0", r'"nul\0"'),
    ("bell\x07", r'"bell\u{7}"'),
    ("caf\u00e9", '"caf\u00e9"'),
])
def test_unknown_kind_is_a_value_error_with_the_kind_quoted(kind, shown):
    with pytest.raises(ValueError) as info:
        cc.simulate_cvd((1, 2, 3), kind)
    assert str(info.value) == f"unknown CVD kind {shown}"
    with pytest.raises(ValueError) as info:
        cc.cvd_safety_ratio([], kind)  # the kind is checked before the table
    assert str(info.value) == f"unknown CVD kind {shown}"


def sample_indices(n):
    return [k * (n - 1) // 15 for k in range(16)] if n >= 17 else list(range(n))


def min_distance(colours):
    return min(cc.cam16ucs_distance(a, b) for a, b in itertools.combinations(colours, 2))


def safety_reference(table, kind):
    samples = [table[i] for i in sample_indices(len(table))]
    original = min_distance(samples)
    if original <= 1e-9:
        return 1.0
    simulated = min_distance([cc.simulate_cvd(c, kind) for c in samples])
    return min(max(simulated / original, 0.0), 1.0)


@pytest.mark.parametrize("kind", KINDS)
@pytest.mark.parametrize("name", ["jet", "viridis", "RdYlGn", "cet_glasbey"])
def test_safety_ratio_matches_reference(name, kind):
    table = cc.colormap_table(name) or cc.categorical_palette(name)
    got = cc.cvd_safety_ratio(table, kind)
    assert 0.0 <= got <= 1.0
    assert got == pytest.approx(safety_reference(table, kind), rel=1e-12)


def test_sample_indices_of_a_256_table():
    assert sample_indices(256) == list(range(0, 256, 17))


@pytest.mark.parametrize("n", [17, 40, 256, 1000])
def test_only_the_16_samples_are_judged(n):
    # Sampled entries run from red to green (confusable for deuteranopes);
    # every other entry repeats entry 0, which would make the minimum
    # distance 0 (and the ratio 1.0) if it were looked at.
    ramp = cc.colormap_table_from_stops([(0, (200, 40, 0)), (1, (40, 160, 0))], "srgb")
    sampled = sample_indices(n)
    table = [ramp[0]] * n
    for k, i in enumerate(sampled):
        table[i] = ramp[k * 17]
    got = cc.cvd_safety_ratio(table, "deuteranopia")
    assert got == pytest.approx(cc.cvd_safety_ratio([table[i] for i in sampled], "deuteranopia"))
    assert got < 0.9


@pytest.mark.parametrize("kind", KINDS)
def test_grey_ramp_is_safe(kind):
    assert cc.cvd_safety_ratio(cc.colormap_table("gray"), kind) == pytest.approx(1.0, abs=0.02)


@pytest.mark.parametrize("table, expected", [
    ([(30, 60, 90)] * 256, 1.0),
    ([(30, 60, 90)] * 5, 1.0),
    ([(30, 60, 90)], 1.0),
])
def test_safety_ratio_of_indistinct_tables(table, expected):
    assert cc.cvd_safety_ratio(table, "tritanopia") == expected


def test_safety_ratio_of_empty_table_is_nan():
    assert math.isnan(cc.cvd_safety_ratio([], "protanopia"))


def uniformity_reference(table):
    n = len(table)
    if n <= 2:
        return 0.0
    steps = [cc.cam16ucs_distance(table[i - 1], table[i]) for i in range(1, n)]
    mean = sum(steps) / (n - 1)
    if mean <= 1e-9:
        return 0.0
    return math.sqrt(sum((s - mean) ** 2 for s in steps) / (n - 1)) / mean


@pytest.mark.parametrize("name", ["viridis", "jet", "gray", "hsv", "cet_fire"])
def test_uniformity_matches_reference(name):
    table = cc.colormap_table(name)
    assert cc.perceptual_uniformity(table) == pytest.approx(uniformity_reference(table), rel=1e-9)


def test_uniformity_ranks_jet_behind_viridis():
    assert cc.perceptual_uniformity(cc.colormap_table("viridis")) < cc.perceptual_uniformity(
        cc.colormap_table("jet"))


@pytest.mark.parametrize("table", [[], [(1, 2, 3)], [(0, 0, 0), (255, 255, 255)],
                                   [(9, 9, 9)] * 100])
def test_uniformity_of_trivial_tables_is_zero(table):
    assert cc.perceptual_uniformity(table) == 0.0


def test_equal_steps_are_perfectly_uniform():
    a, b = (200, 30, 40), (20, 90, 180)
    assert cc.perceptual_uniformity([a, b] * 20) == pytest.approx(0.0, abs=1e-12)


def test_one_large_step_raises_the_score():
    a, b = (100, 100, 100), (104, 104, 104)
    even = [a, b, a, b, a]
    uneven = [a, b, a, b, (255, 0, 0)]
    assert cc.perceptual_uniformity(uneven) > cc.perceptual_uniformity(even) + 0.5


@pytest.mark.parametrize("call, name, error", [
    (lambda: cc.simulate_cvd([1, 2, 3], "protanopia"), "rgb", TypeError),
    (lambda: cc.simulate_cvd((1, 2, 3), 1), "kind", TypeError),
    (lambda: cc.simulate_cvd((1, 2, 300), "protanopia"), None, OverflowError),
    (lambda: cc.cvd_safety_ratio("abc", "protanopia"), "table", TypeError),
    (lambda: cc.cvd_safety_ratio([(1, 2)], "protanopia"), "table", TypeError),
    (lambda: cc.cvd_safety_ratio([(1, 2, 3)], None), "kind", TypeError),
    (lambda: cc.perceptual_uniformity([(1, 2, 3), [1, 2, 3]]), "table", TypeError),
    (lambda: cc.perceptual_uniformity(None), "table", TypeError),
])
def test_argument_errors(call, name, error):
    with pytest.raises(error) as info:
        call()
    if name:
        assert str(info.value).startswith(f"argument '{name}': ")
