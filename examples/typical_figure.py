"""The typical figure: layout, ticks, a long line through the fast path, a
scatter of many markers coloured by value, a heatmap with a colour bar, and
labels, rendered to PNG, SVG and PDF."""

import math
import random
import sys

import _corvanth_core as cc
from _export import write_all

WIDTH, HEIGHT = 640.0, 300.0
BLACK = (0, 0, 0, 255)


def rgba_lut(name):
    """The 1024-byte RGBA lookup table of a built-in colormap."""
    table = cc.colormap_table(name)
    if table is None:
        raise ValueError(f"no colormap {name!r}")
    return cc.colormap_rgba_lut(table, 1.0)


def axes_frame(scene, rect):
    x, y, x1, y1 = rect.x, rect.y, rect.x1, rect.y1
    scene.add_path([(x, y), (x1, y), (x1, y1), (x, y1)], stroke_color=BLACK, close=True,
                   join="miter")


def ticks(scene, rect, lo, hi, axis):
    """Nice ticks along the bottom (axis 'x') or left ('y') edge of rect."""
    for value, label in cc.nice_ticks(lo, hi, 6):
        t = (value - lo) / (hi - lo)
        if not 0.0 <= t <= 1.0:
            continue
        if axis == "x":
            x = rect.x + t * rect.w
            scene.add_path([(x, rect.y1), (x, rect.y1 + 4)], stroke_color=BLACK)
            w = scene.measure_text(label, 9.0)
            scene.add_text(x - w / 2, rect.y1 + 14, label, 9.0)
        else:
            y = rect.y1 - t * rect.h
            scene.add_path([(rect.x - 4, y), (rect.x, y)], stroke_color=BLACK)
            w = scene.measure_text(label, 9.0)
            scene.add_text(rect.x - 6 - w, y + 3, label, 9.0)


def line_and_scatter(scene, rect):
    n = 200_000
    xs = [10.0 * i / (n - 1) for i in range(n)]
    ys = [math.sin(x) + 0.3 * math.sin(7.3 * x) for x in xs]
    ax, bx = rect.w / 10.0, rect.x
    ay, by = -rect.h / 3.0, rect.y + rect.h / 2.0
    scene.begin_group(1, 0, 0, 1, 0, 0, clip=(rect.x, rect.y, rect.w, rect.h))
    scene.add_line_xform(xs, ys, ax, bx, ay, by, (31, 119, 180, 255), 1.5)
    rng = random.Random(7)
    px = [rng.uniform(0, 10) for _ in range(3000)]
    py = [rng.gauss(0, 0.5) for _ in range(3000)]
    lut = rgba_lut("viridis")
    colors = cc.map_colors(py, lut, -1.0, 1.0, "linear")
    scene.add_markers_xform_colored(px, py, ax, bx, ay, by, "o", 3.0, colors)
    scene.end_group()
    axes_frame(scene, rect)
    ticks(scene, rect, 0.0, 10.0, "x")
    ticks(scene, rect, -1.5, 1.5, "y")


def heatmap(scene, rect, cbar):
    w, h = 60, 40
    values = [math.sin(i / 6.0) * math.cos(j / 5.0) for j in range(h) for i in range(w)]
    values[5 * w + 5] = float("nan")
    lut = rgba_lut("magma")
    scene.add_colormapped_image(values, w, h, -1.0, 1.0, lut, True, rect.x, rect.y, rect.w,
                                rect.h)
    axes_frame(scene, rect)
    # The colour bar strip spans the whole cell; draw it beside the plot only.
    ramp = [1.0 - k / 99.0 for k in range(100)]
    scene.add_colormapped_image(ramp, 1, 100, 0.0, 1.0, lut, True, cbar.x, rect.y, cbar.w,
                                rect.h)
    scene.add_path([(cbar.x, rect.y), (cbar.x1, rect.y), (cbar.x1, rect.y1), (cbar.x, rect.y1)],
                   stroke_color=BLACK, close=True, join="miter")
    ticks(scene, rect, 0.0, float(w), "x")


def build():
    # Cell bands: title_h, xlabel_h, ylabel_w, x_tick_h, y_tick_w, cbar_w, cbar_h,
    # left_reserve_w, right_reserve_w.
    cells = [(16.0, 14.0, 0.0, 18.0, 30.0, 0.0, 0.0, 0.0, 0.0),
             (16.0, 14.0, 0.0, 18.0, 10.0, 12.0, 0.0, 0.0, 10.0)]
    layout = cc.solve_layout(WIDTH, HEIGHT, 1, 2, cells, outer_margin=8.0, wspace=24.0,
                             suptitle_h=24.0, width_ratios=[1.6, 1.0])
    scene = cc.Scene(WIDTH, HEIGHT)
    scene.add_path([(0, 0), (WIDTH, 0), (WIDTH, HEIGHT), (0, HEIGHT)], fill_color=(255,) * 4,
                   close=True)
    title = r"A line of 200,000 points $y = \sin(2\pi f t)\,e^{-t/\tau}$, markers and a heatmap"
    size = 13.0
    width, _, _ = scene.measure_math(title, size, "bold")
    scene.add_math((WIDTH - width) / 2, layout.suptitle.y1 - 6, title, size, BLACK, "bold")
    left, right = layout.axes
    line_and_scatter(scene, left.plot)
    heatmap(scene, right.plot, right.cbar)
    for axes, text in ((left, "time (s)"), (right, "column")):
        w = scene.measure_text(text, 10.0)
        scene.add_text(axes.xlabel.x + (axes.xlabel.w - w) / 2, axes.xlabel.y1 - 2, text, 10.0)
    return scene


if __name__ == "__main__":
    write_all(build(), sys.argv[1] if len(sys.argv) > 1 else "out", "typical_figure", dpi=200.0,
              pdf_title="A typical figure", pdf_alt="A sine line with a scatter, and a heatmap")
