"""Hostile math labels: how the cost of a label grows with its length.

Patterns that once cost exponential time (a brace group that never closes
inside a radical index, a \\left body or an environment) and other 1 MB
labels, in both math font sets. Each label is measured once per size; the
time per kilobyte should stay flat as the label grows (linear work), and a
1 MB label of any kind should lay out in well under two seconds."""

import time

import _corvanth_core as cc

UNCLOSED = {
    "unclosed group in \\left": r"\left({\right)",
    "unclosed group in an environment": r"\begin{a}{\end{a}",
    "unclosed group in a radical index": r"\sqrt[{]",
}
ONE_MB = {
    "typical formula": r"\sum_{i=1}^n x_i^2 + \frac{a}{b} - \sqrt{c} ",
    "nested braces": "{",
    "nested \\left": r"\left(",
    "nested radical indices": r"\sqrt[",
    "nested environments": r"\begin{pmatrix}",
    "cells and rows": r"a & b \\ ",
    "scripts": "x^",
    "unknown commands": r"\foo{x}",
    "plain letters": "abcdefgh",
}


def seconds(label):
    scene = cc.Scene(100, 100)
    start = time.perf_counter()
    scene.measure_math(label, 12)
    return time.perf_counter() - start


def main():
    for fontset in ("stix", "sans"):
        cc.set_mathtext_fontset(fontset)
        print(f"-- font set {fontset}")
        for name, pattern in UNCLOSED.items():
            cells = []
            for repetitions in (60, 1000, 10000, 100000):
                label = "$" + pattern * repetitions + "$"
                t = seconds(label)
                cells.append(f"{repetitions}: {t * 1e3:8.2f} ms ({t / len(label) * 1e9:6.0f} ns/char)")
            print(f"{name:36s} " + "  ".join(cells))
        for name, pattern in ONE_MB.items():
            label = "$" + pattern * (1_000_000 // len(pattern)) + "$"
            print(f"1 MB of {name:28s} {seconds(label) * 1e3:8.1f} ms")


if __name__ == "__main__":
    main()
