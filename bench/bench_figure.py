"""The typical figure without text to PNG at 200 dpi, against matplotlib's Agg
backend drawing the same content at the same size, in one run.

The figure is a 640 x 480 pt page (1778 x 1333 px at 200 dpi) with
- a 1,000,000-point random walk through `add_line_xform` (matplotlib: plot),
- 100,000 translucent circle markers of 3 pt through `add_markers_xform`
  (matplotlib: scatter with s = 9 pt^2), in the same clipped axes,
- a 512 x 512 field through `add_colormapped_image` with viridis
  (matplotlib: imshow with the same colormap and limits, nearest
  interpolation, its cheapest), in a 200 x 200 pt panel.

Each side runs end to end from the numpy arrays to PNG bytes (ours: Scene,
drawing calls, to_png; matplotlib: Figure, plotting calls, savefig). Then
each layer alone (line, scatter, heatmap) against its matplotlib call, and an
empty page: the floor of filling and encoding the raster. Last, where our
time goes: the drawing calls, and to_png split into rendering and encoding
(the encoding measured on a scene that only copies the same pixels).

Prints ratios (matplotlib time / our time: above 1 means we are faster).
Best of a few runs in wall time (our render runs on every core), and beside
it the CPU time of all threads, which a machine shared with other work
disturbs less.
"""

import io
import os
import time

import numpy as np

import _corvanth_core as cc
import results
from pixel_copy import same_pixels_scene

REPEAT = 3
PAGE_W, PAGE_H, DPI = 640.0, 480.0, 200.0
AXES = (40.0, 30.0, 360.0, 420.0)    # x, y, w, h of the line and scatter axes, in points
PANEL = (420.0, 30.0, 200.0, 200.0)  # the heatmap panel
LINE_RGBA = (31, 119, 180, 255)
MARKER_RGBA = (214, 39, 40, 160)
MARKER_DIAMETER = 3.0
FIELD_SIDE = 512
ALL = ("line", "scatter", "heatmap")


def best_of(run, repeat=REPEAT):
    """Best wall time, best process CPU time (all threads) and the result."""
    wall, cpu, result = float("inf"), float("inf"), None
    for _ in range(repeat):
        start_wall, start_cpu = time.perf_counter(), time.process_time()
        result = run()
        wall = min(wall, time.perf_counter() - start_wall)
        cpu = min(cpu, time.process_time() - start_cpu)
    return wall, cpu, result


class Data:
    def __init__(self):
        rng = np.random.default_rng(1)
        self.y = np.cumsum(rng.standard_normal(1_000_000))
        self.x = np.arange(self.y.size, dtype=float)
        self.mx = rng.random(100_000)
        self.my = rng.random(100_000)
        u, v = np.meshgrid(np.linspace(0, 6, FIELD_SIDE), np.linspace(0, 6, FIELD_SIDE))
        self.field = np.sin(u) * np.cos(v) + 0.1 * rng.standard_normal(u.shape)
        self.vmin, self.vmax = float(self.field.min()), float(self.field.max())
        self.lut = cc.colormap_rgba_lut(cc.colormap_table("viridis"), 1.0)


# ---- ours ---------------------------------------------------------------------

def our_scene(d, layers):
    """The scene of the chosen layers: (scene, seconds spent per layer call)."""
    calls = {}
    lx, ly, lw, lh = AXES
    ax = lw / (d.x[-1] - d.x[0])
    bx = lx - ax * d.x[0]
    ay = -lh / (d.y.max() - d.y.min())
    by = ly + lh - ay * d.y.min()
    scene = cc.Scene(PAGE_W, PAGE_H)
    scene.begin_group(1, 0, 0, 1, 0, 0, clip=AXES)
    if "line" in layers:
        start = time.perf_counter()
        scene.add_line_xform(d.x, d.y, ax, bx, ay, by, LINE_RGBA, 1.0)
        calls["line"] = time.perf_counter() - start
    if "scatter" in layers:
        start = time.perf_counter()
        scene.add_markers_xform(d.mx, d.my, lw, lx, -lh, ly + lh, "o", MARKER_DIAMETER,
                                MARKER_RGBA)
        calls["scatter"] = time.perf_counter() - start
    scene.end_group()
    if "heatmap" in layers:
        start = time.perf_counter()
        scene.add_colormapped_image(d.field.ravel(), FIELD_SIDE, FIELD_SIDE, d.vmin, d.vmax,
                                    d.lut, True, *PANEL)
        calls["heatmap"] = time.perf_counter() - start
    return scene, calls


def ours(d, layers):
    return our_scene(d, layers)[0].to_png(DPI)


# ---- matplotlib ---------------------------------------------------------------

def matplotlib_figure(d, layers):
    fig = matplotlib_content(d, layers)
    buffer = io.BytesIO()
    fig.savefig(buffer, format="png", dpi=DPI)
    return buffer.getvalue()


def matplotlib_content(d, layers):
    from matplotlib.backends.backend_agg import FigureCanvasAgg
    from matplotlib.figure import Figure

    fig = Figure(figsize=(PAGE_W / 72, PAGE_H / 72), dpi=DPI)
    FigureCanvasAgg(fig)

    def axes_at(box):
        bx, by, bw, bh = box
        axes = fig.add_axes([bx / PAGE_W, 1 - (by + bh) / PAGE_H, bw / PAGE_W, bh / PAGE_H])
        axes.set_axis_off()
        return axes

    if "line" in layers or "scatter" in layers:
        axes = axes_at(AXES)
        if "line" in layers:
            axes.plot(d.x, d.y, color="#1f77b4", linewidth=1.0)
        if "scatter" in layers:
            axes.scatter(d.mx * (d.x[-1] - d.x[0]) + d.x[0], d.my * np.ptp(d.y) + d.y.min(),
                         s=MARKER_DIAMETER ** 2, c="#d62728", alpha=MARKER_RGBA[3] / 255,
                         linewidths=0)
        axes.set_xlim(d.x[0], d.x[-1])
        axes.set_ylim(d.y.min(), d.y.max())
    if "heatmap" in layers:
        axes_at(PANEL).imshow(d.field, cmap="viridis", vmin=d.vmin, vmax=d.vmax,
                              interpolation="nearest", aspect="auto")
    return fig


def matplotlib_split(d, layers):
    """Best times of Agg drawing alone and of Pillow encoding its pixels
    (level 6, as savefig does)."""
    from PIL import Image

    draw = encode = float("inf")
    for _ in range(REPEAT):
        fig = matplotlib_content(d, layers)
        start = time.perf_counter()
        fig.canvas.draw()
        draw = min(draw, time.perf_counter() - start)
        image = Image.fromarray(np.asarray(fig.canvas.buffer_rgba()))
        start = time.perf_counter()
        image.save(io.BytesIO(), format="png", compress_level=6)
        encode = min(encode, time.perf_counter() - start)
    return draw, encode


# ---- report -------------------------------------------------------------------

def compare(label, d, layers):
    ours_time, ours_cpu, png = best_of(lambda: ours(d, layers))
    peer_time, peer_cpu, peer_png = best_of(lambda: matplotlib_figure(d, layers))
    results.record("figure to PNG", label.strip(), ours_time, {"matplotlib Agg": peer_time})
    print(f"{label:<34} ours {ours_time * 1000:7.1f} ms   matplotlib Agg "
          f"{peer_time * 1000:7.1f} ms   ratio {peer_time / ours_time:5.2f}x   "
          f"(cpu {ours_cpu * 1000:.0f} vs {peer_cpu * 1000:.0f} ms, "
          f"{peer_cpu / ours_cpu:.2f}x; PNG {len(png) // 1000} kB vs {len(peer_png) // 1000} kB)",
          flush=True)


def where_the_time_goes(d):
    print("where our time goes (best of runs, ms; cpu = all threads; 'encode' = to_png of the "
          "same pixels copied 1:1, so render = to_png - encode):")
    for layers in [(), ("line",), ("scatter",), ("heatmap",), ALL]:
        calls_best = {}
        scene = None
        for _ in range(REPEAT):
            scene, calls = our_scene(d, layers)
            for name, seconds in calls.items():
                calls_best[name] = min(calls_best.get(name, float("inf")), seconds)
        wall, cpu, png = best_of(lambda: scene.to_png(DPI))
        copy = same_pixels_scene(png)
        encode_wall, encode_cpu, _ = best_of(lambda: copy.to_png(72.0))
        call_text = ", ".join(f"{name} {s * 1000:.1f}" for name, s in calls_best.items())
        name = " + ".join(layers) if layers else "empty page"
        peer_draw, peer_encode = matplotlib_split(d, layers)
        print(f"  {name:<26} to_png {wall * 1000:6.1f} (cpu {cpu * 1000:6.1f})   encode "
              f"{encode_wall * 1000:6.1f} (cpu {encode_cpu * 1000:6.1f})   render ~"
              f"{(wall - encode_wall) * 1000:6.1f}   calls: {call_text or '-'}   |   "
              f"matplotlib draw {peer_draw * 1000:6.1f}, Pillow encode {peer_encode * 1000:6.1f}",
              flush=True)


def main():
    d = Data()
    w, h = round(PAGE_W * DPI / 72), round(PAGE_H * DPI / 72)
    print(f"typical figure without text, {w} x {h} px at {DPI:.0f} dpi, {os.cpu_count()} cores")
    compare("figure (line + scatter + heatmap)", d, ALL)
    compare("scatter, 100,000 markers", d, ("scatter",))
    compare("heatmap, 512 x 512", d, ("heatmap",))
    compare("line, 1,000,000 points", d, ("line",))
    compare("empty page", d, ())
    where_the_time_goes(d)


if __name__ == "__main__":
    main()
