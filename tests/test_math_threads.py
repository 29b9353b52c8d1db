"""Math labels laid out while another thread switches the math font set: each
label comes out wholly in one set, never a mixture. (Under a global
interpreter lock the switch cannot fall inside a call; the free-threaded run
is the one that can catch a mixture.)"""

import threading

import pytest

import _corvanth_core as cc
from math_helpers import fontset

LABELS = [r"$\sum_{i=1}^{n} \frac{x_i^2}{\sqrt{2}}$", r"a $\int_0^1 f(t)\,dt$ b"]


def label_svg(label):
    scene = cc.Scene(120, 40)
    scene.add_math(5, 25, label, 12.0)
    return scene.to_svg(72.0)


@pytest.mark.parametrize("label", LABELS)
def test_labels_drawn_while_the_set_switches_are_each_in_one_set(label):
    with fontset("sans"):
        sans = label_svg(label)
    with fontset("stix"):
        stix = label_svg(label)
    assert sans != stix
    stop = threading.Event()
    results, errors = [], []

    def switch():
        while not stop.is_set():
            cc.set_mathtext_fontset("stix")
            cc.set_mathtext_fontset("sans")

    def draw():
        try:
            for _ in range(25):
                results.append(label_svg(label))
        except Exception as error:  # noqa: BLE001 - reported below
            errors.append(error)

    with fontset("sans"):
        switcher = threading.Thread(target=switch)
        switcher.start()
        drawers = [threading.Thread(target=draw) for _ in range(4)]
        for thread in drawers:
            thread.start()
        for thread in drawers:
            thread.join()
        stop.set()
        switcher.join()
    assert errors == []
    assert len(results) == 100
    assert set(results) <= {sans, stix}
