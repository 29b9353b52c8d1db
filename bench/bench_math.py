"""Math labels: measure_math and add_math of typical labels, in microseconds
per call, against matplotlib's mathtext parse of the same strings (its
result cache cleared before every call, so each call really lays out)."""

import time

import _corvanth_core as cc
from timing import best_of

LABELS = {
    "axis label": r"Energy $E = mc^2$ (J)",
    "title": r"$\sum_{i=1}^{n} x_i^2$ and $\frac{a}{b}$",
    "matrix": r"$\begin{pmatrix} a & b \\ c & d \end{pmatrix}$",
}
# The labels of a typical figure: two axis labels, a title, a colour-bar label.
FIGURE = [r"time $t$ (s)", r"amplitude $A\,e^{-t/\tau}$", r"$\sum_{i=1}^{n} x_i^2$ and $\frac{a}{b}$",
          r"$\log_{10} \rho$"]
CALLS = 2000


def per_call_us(work, calls):
    seconds, _ = best_of(work)
    return seconds / calls * 1e6


def ours(label):
    scene = cc.Scene(400, 300)

    def measure():
        for _ in range(CALLS):
            scene.measure_math(label, 12.0)

    def add():
        s = cc.Scene(400, 300)
        for _ in range(CALLS):
            s.add_math(10.0, 20.0, label, 12.0)

    return per_call_us(measure, CALLS), per_call_us(add, CALLS)


def matplotlib_parse():
    try:
        from matplotlib.font_manager import FontProperties
        from matplotlib.mathtext import MathTextParser
    except ImportError:
        return None
    parser = MathTextParser("path")
    prop = FontProperties(size=12)
    parser.parse(r"$x$", dpi=72, prop=prop)
    calls = 100

    def timed(label):
        def work():
            for _ in range(calls):
                parser._parse_cached.cache_clear()
                parser.parse(label, dpi=72, prop=prop)
        return per_call_us(work, calls)

    return timed


def main():
    cc.Scene(1, 1).measure_math(r"$x^2$", 12.0)  # fonts load once
    peer = matplotlib_parse()
    for name, label in LABELS.items():
        measure_us, add_us = ours(label)
        line = f"{name:11s} measure_math {measure_us:7.2f} us  add_math {add_us:7.2f} us"
        if peer is not None:
            try:
                theirs = peer(label)
                line += f"  matplotlib {theirs:8.1f} us: {theirs / measure_us:6.1f}x / {theirs / add_us:6.1f}x"
            except ValueError:  # its mathtext has no matrix environments
                line += "  matplotlib cannot parse it"
        print(line, flush=True)
    scene = cc.Scene(400, 300)
    start = time.perf_counter()
    for _ in range(200):
        for label in FIGURE:
            scene.measure_math(label, 10.0)
            scene.add_math(10.0, 20.0, label, 10.0)
    total_us = (time.perf_counter() - start) / 200 * 1e6
    print(f"a typical figure's labels (measure + add of {len(FIGURE)}): {total_us:.1f} us")


if __name__ == "__main__":
    main()
