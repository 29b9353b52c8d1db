"""A dense signal: a million noisy samples of a sine drawn as a line, over a
band of the same million samples plus and minus a margin, in a framed,
clipped axes. Writes dense_signal.png (200 dpi), .svg and .pdf.
CORVANTH_DENSE_POINTS sets another number of samples (the demo test uses
fewer)."""

import os
import sys

import numpy as np

import _corvanth_core as cc
from _export import write_all

PAGE_W, PAGE_H = 600.0, 300.0
AXES = (40.0, 20.0, 540.0, 250.0)  # x, y, w, h in points


def build(n=1_000_000):
    rng = np.random.default_rng(7)
    x = np.linspace(0.0, 20.0, n)
    y = np.sin(x) + 0.2 * rng.standard_normal(n)
    ax_x, ax_y, ax_w, ax_h = AXES
    lo, hi = -2.0, 2.0
    ax = ax_w / (x[-1] - x[0])
    bx = ax_x - ax * x[0]
    ay = -ax_h / (hi - lo)
    by = ax_y + ax_h - ay * lo
    scene = cc.Scene(PAGE_W, PAGE_H)
    scene.add_path([(0, 0), (PAGE_W, 0), (PAGE_W, PAGE_H), (0, PAGE_H)],
                   fill_color=(255, 255, 255, 255), close=True)
    scene.begin_group(1, 0, 0, 1, 0, 0, clip=AXES)
    # The band of the smooth signal +- 1.1 under the noisy line.
    scene.add_band_xform(x, np.sin(x) - 1.1, np.sin(x) + 1.1, ax, bx, ay, by, (255, 127, 14, 70))
    scene.add_line_xform(x, y, ax, bx, ay, by, (31, 119, 180, 255), 0.8, simplify=False)
    scene.add_line_xform(x, np.sin(x), ax, bx, ay, by, (214, 39, 40, 255), 1.5)
    scene.end_group()
    scene.add_path([(ax_x, ax_y), (ax_x + ax_w, ax_y), (ax_x + ax_w, ax_y + ax_h),
                    (ax_x, ax_y + ax_h)], stroke_color=(0, 0, 0, 255), close=True, join="miter")
    return scene


if __name__ == "__main__":
    points = int(os.environ.get("CORVANTH_DENSE_POINTS", "1000000"))
    write_all(build(points), sys.argv[1] if len(sys.argv) > 1 else "out", "dense_signal")
