"""SVG export against matplotlib's SVG backend, in one run.

The typical figure: a 1,000,000-point line, 100,000 markers, a 512 x 512
colormapped heatmap, tick labels and a title, written as an SVG document by
Scene.to_svg (200 dpi for the embedded image) and by matplotlib's svg backend
drawing the same content on a page of the same size (its defaults: text as
paths, path simplification on).

Prints the times (scene building included on both sides), the ratio (peer
time / our time: above 1 means faster than the peer) and both document sizes.
"""

import io

import numpy as np

import _corvanth_core as cc
import results
from timing import best_of

PAGE_W, PAGE_H, DPI = 640.0, 480.0, 200.0
LINE = (50.0, 40.0, 340.0, 390.0)    # x, y, w, h of the line plot, in points
IMAGE = (430.0, 40.0, 190.0, 190.0)  # the heatmap panel
TICKS = 6
BLUE, RED = (31, 119, 180, 255), (214, 39, 40, 160)


def figure_data():
    rng = np.random.default_rng(1)
    y = np.cumsum(rng.standard_normal(1_000_000))
    x = np.arange(y.size, dtype=float)
    mx = rng.random(100_000) * (x[-1] - x[0]) + x[0]
    my = rng.random(100_000) * np.ptp(y) + y.min()
    u, v = np.meshgrid(np.linspace(0, 6, 512), np.linspace(0, 6, 512))
    field = np.sin(u) * np.cos(v) + 0.1 * rng.standard_normal(u.shape)
    return x, y, mx, my, field


def tick_values(lo, hi):
    return [lo + (hi - lo) * k / (TICKS - 1) for k in range(TICKS)]


def build_scene(x, y, mx, my, field):
    lx, ly, lw, lh = LINE
    ax = lw / (x[-1] - x[0])
    bx = lx - ax * x[0]
    ay = -lh / (y.max() - y.min())
    by = ly + lh - ay * y.min()
    scene = cc.Scene(PAGE_W, PAGE_H)
    scene.begin_group(1, 0, 0, 1, 0, 0, clip=LINE)
    scene.add_line_xform(x, y, ax, bx, ay, by, BLUE, 1.0)
    scene.add_markers_xform(mx, my, ax, bx, ay, by, "o", 3.0, RED)
    scene.end_group()
    scene.add_path([(lx, ly), (lx + lw, ly), (lx + lw, ly + lh), (lx, ly + lh)],
                   stroke_color=(0, 0, 0, 255), stroke_width=0.8, close=True)
    for value in tick_values(x[0], x[-1]):
        px = ax * value + bx
        label = f"{value:.0f}"
        scene.add_text(px - scene.measure_text(label, 8) / 2, ly + lh + 12, label, 8)
    for value in tick_values(y.min(), y.max()):
        scene.add_text(lx - 30, ay * value + by + 3, f"{value:.0f}", 8)
    lut = cc.colormap_rgba_lut(cc.colormap_table("viridis"), 1.0)
    scene.add_colormapped_image(field.ravel(), 512, 512, field.min(), field.max(), lut, True,
                                *IMAGE)
    scene.add_text(lx, 24, "A random walk, a scatter and a field", 12, (0, 0, 0, 255),
                   "body-bold")
    return scene


def ours(*data):
    return build_scene(*data).to_svg(DPI)


def matplotlib_figure(canvas_class, x, y, mx, my, field):
    """The same content as build_scene in a matplotlib figure on `canvas_class`."""
    from matplotlib.figure import Figure

    fig = Figure(figsize=(PAGE_W / 72, PAGE_H / 72), dpi=72)
    canvas_class(fig)

    def axes_at(box):
        bx, by, bw, bh = box
        return fig.add_axes([bx / PAGE_W, 1 - (by + bh) / PAGE_H, bw / PAGE_W, bh / PAGE_H])

    line_axes = axes_at(LINE)
    line_axes.plot(x, y, color="#1f77b4", linewidth=1.0)
    line_axes.scatter(mx, my, s=9, c="#d62728", alpha=160 / 255, linewidths=0)
    line_axes.set_xlim(x[0], x[-1])
    line_axes.set_ylim(y.min(), y.max())
    line_axes.set_xticks(tick_values(x[0], x[-1]))
    line_axes.set_yticks(tick_values(y.min(), y.max()))
    line_axes.tick_params(labelsize=8)
    image_axes = axes_at(IMAGE)
    image_axes.imshow(field, cmap="viridis", interpolation="nearest", aspect="auto")
    image_axes.set_axis_off()
    fig.suptitle("A random walk, a scatter and a field", fontsize=12, fontweight="bold")
    return fig


def matplotlib_peer(*data):
    from matplotlib.backends.backend_svg import FigureCanvasSVG

    buffer = io.StringIO()
    matplotlib_figure(FigureCanvasSVG, *data).savefig(buffer, format="svg", dpi=DPI)
    return buffer.getvalue()


def main():
    data = figure_data()
    ours_time, document = best_of(lambda: ours(*data))
    peer_time, peer_document = best_of(lambda: matplotlib_peer(*data), repeat=2)
    results.record("SVG export", "1e6-point line, 1e5 markers, heatmap, text", ours_time,
                   {"matplotlib svg": peer_time})
    print("figure: 1,000,000-point line, 100,000 markers, 512 x 512 heatmap, tick labels, title")
    print(f"  ours {ours_time * 1000:8.1f} ms ({len(document.encode()) / 1e6:.2f} MB)   "
          f"matplotlib svg {peer_time * 1000:8.1f} ms ({len(peer_document.encode()) / 1e6:.2f} MB)"
          f"   ratio {peer_time / ours_time:5.1f}x")
    scene = build_scene(*data)
    export_time, _ = best_of(lambda: scene.to_svg(DPI))
    print(f"  ours, to_svg alone: {export_time * 1000:.1f} ms of the {ours_time * 1000:.1f} ms")
    heatmap = cc.Scene(PAGE_W, PAGE_H)
    lut = cc.colormap_rgba_lut(cc.colormap_table("viridis"), 1.0)
    field = data[4]
    heatmap.add_colormapped_image(field.ravel(), 512, 512, field.min(), field.max(), lut, True,
                                  *IMAGE)
    heatmap_time, _ = best_of(lambda: heatmap.to_svg(DPI))
    print(f"  of which the heatmap alone (PNG at deflate level 6 on the calling thread): "
          f"{heatmap_time * 1000:.1f} ms")


if __name__ == "__main__":
    main()
