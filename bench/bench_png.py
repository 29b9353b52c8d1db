"""PNG export against its peers, in one run.

1. The typical figure without text (a 1,000,000-point line, 100,000 markers
   once the marker call exists, a 512 x 512 image) to PNG at 200 dpi, against
   matplotlib's Agg backend drawing the same content at the same size.
2. PNG encoding of a 4000 x 3000 RGBA image against Pillow's PNG writer at
   the same zlib level (6), with both file sizes.
3. Peak memory of one render against the size of its raster.

Prints ratios (peer time / our time: above 1 means faster than the peer).
"""

import io
import os
import subprocess
import sys
import time

import numpy as np

import _corvanth_core as cc

REPEAT = 3
PAGE_W, PAGE_H, DPI = 640.0, 480.0, 200.0
LINE = (40.0, 30.0, 360.0, 420.0)    # x, y, w, h of the line plot, in points
IMAGE = (420.0, 30.0, 200.0, 200.0)  # the image panel


def best_of(run, repeat=REPEAT):
    times = []
    result = None
    for _ in range(repeat):
        start = time.perf_counter()
        result = run()
        times.append(time.perf_counter() - start)
    return min(times), result


def figure_data():
    rng = np.random.default_rng(1)
    y = np.cumsum(rng.standard_normal(1_000_000))
    x = np.arange(y.size, dtype=float)
    mx = rng.random(100_000)
    my = rng.random(100_000)
    u, v = np.meshgrid(np.linspace(0, 6, 512), np.linspace(0, 6, 512))
    field = np.sin(u) * np.cos(v) + 0.1 * rng.standard_normal(u.shape)
    t = (field - field.min()) / np.ptp(field)
    rgba = np.empty((512, 512, 4), np.uint8)
    rgba[..., 0] = (255 * t).astype(np.uint8)
    rgba[..., 1] = (255 * (1 - np.abs(2 * t - 1))).astype(np.uint8)
    rgba[..., 2] = (255 * (1 - t)).astype(np.uint8)
    rgba[..., 3] = 255
    return x, y, mx, my, rgba


def ours(x, y, mx, my, rgba, with_markers):
    lx, ly, lw, lh = LINE
    ax = lw / (x[-1] - x[0])
    bx = lx - ax * x[0]
    ay = -lh / (y.max() - y.min())
    by = ly + lh - ay * y.min()
    scene = cc.Scene(PAGE_W, PAGE_H)
    scene.begin_group(1, 0, 0, 1, 0, 0, clip=LINE)
    if hasattr(scene, "add_line_xform"):
        scene.add_line_xform(x, y, ax, bx, ay, by, (31, 119, 180, 255), 1.0)
    else:
        points = list(zip((ax * x + bx).tolist(), (ay * y + by).tolist()))
        scene.add_path(points, stroke_color=(31, 119, 180, 255), stroke_width=1.0,
                       cap="round", join="round")
    if with_markers:
        scene.add_markers_xform(mx, my, lw, lx, -lh, ly + lh, "o", 3.0, (214, 39, 40, 160))
    scene.end_group()
    scene.add_image(rgba.tobytes(), 512, 512, *IMAGE)
    return scene.to_png(DPI)


def matplotlib_peer(x, y, mx, my, rgba, with_markers):
    from matplotlib.backends.backend_agg import FigureCanvasAgg
    from matplotlib.figure import Figure

    fig = Figure(figsize=(PAGE_W / 72, PAGE_H / 72), dpi=DPI)
    FigureCanvasAgg(fig)

    def axes_at(box):
        bx, by, bw, bh = box
        ax = fig.add_axes([bx / PAGE_W, 1 - (by + bh) / PAGE_H, bw / PAGE_W, bh / PAGE_H])
        ax.set_axis_off()
        return ax

    line_axes = axes_at(LINE)
    line_axes.plot(x, y, color="#1f77b4", linewidth=1.0)
    line_axes.set_xlim(x[0], x[-1])
    line_axes.set_ylim(y.min(), y.max())
    if with_markers:
        line_axes.scatter(mx * (x[-1] - x[0]) + x[0], my * np.ptp(y) + y.min(), s=9,
                          c="#d62728", alpha=160 / 255, linewidths=0)
    image_axes = axes_at(IMAGE)
    image_axes.imshow(rgba, interpolation="nearest", aspect="auto")
    buffer = io.BytesIO()
    fig.savefig(buffer, format="png", dpi=DPI)
    return buffer.getvalue()


def bench_figure():
    data = figure_data()
    with_markers = hasattr(cc.Scene, "add_markers_xform")
    ours_time, png = best_of(lambda: ours(*data, with_markers))
    peer_time, peer_png = best_of(lambda: matplotlib_peer(*data, with_markers))
    line = "add_line_xform" if hasattr(cc.Scene, "add_line_xform") else "add_path (no fast path yet)"
    markers = "100,000 markers" if with_markers else "no markers (marker call not built yet)"
    print(f"figure: 1,000,000-point line via {line}, {markers}, 512 x 512 image, 200 dpi")
    print(f"  ours {ours_time * 1000:8.1f} ms ({len(png)} bytes)   matplotlib Agg "
          f"{peer_time * 1000:8.1f} ms ({len(peer_png)} bytes)   ratio {peer_time / ours_time:5.2f}x")


def encode_image():
    """4000 x 3000 RGBA: smooth colour fields with mild noise and flat areas."""
    rng = np.random.default_rng(2)
    u, v = np.meshgrid(np.linspace(0, 1, 4000), np.linspace(0, 1, 3000))
    rgba = np.empty((3000, 4000, 4), np.uint8)
    rgba[..., 0] = (127 + 100 * np.sin(9 * u + 4 * v)).astype(np.uint8)
    rgba[..., 1] = (127 + 100 * np.cos(7 * v - 3 * u)).astype(np.uint8)
    rgba[..., 2] = np.where(u > 0.7, 255, (255 * v).astype(np.uint8))
    rgba[..., :3] += rng.integers(0, 3, (3000, 4000, 3), dtype=np.uint8)
    rgba[..., 3] = 255
    return rgba


def bench_encode():
    from PIL import Image

    rgba = encode_image()
    scene = cc.Scene(4000, 3000)
    scene.add_image(rgba.tobytes(), 4000, 3000, 0, 0, 4000, 3000)
    # The image covers the page one pixel per point at 72 dpi, so to_png
    # encodes exactly these pixels (after drawing them: that time counts too).
    ours_time, png = best_of(lambda: scene.to_png(72.0))
    decoded = np.asarray(Image.open(io.BytesIO(png)))
    assert (decoded == rgba).all(), "the render did not reproduce the image"
    image = Image.fromarray(rgba, "RGBA")

    def pillow():
        buffer = io.BytesIO()
        image.save(buffer, format="PNG", compress_level=6)
        return buffer.getvalue()

    peer_time, peer_png = best_of(pillow)
    print("PNG encoding, 4000 x 3000 RGBA (ours: to_png of the image drawn 1:1, render included)")
    print(f"  ours {ours_time * 1000:8.1f} ms   Pillow {peer_time * 1000:8.1f} ms   "
          f"ratio {peer_time / ours_time:5.2f}x on {os.cpu_count()} cores")
    print(f"  sizes: ours {len(png)} bytes, Pillow {len(peer_png)} bytes "
          f"({100.0 * (len(png) / len(peer_png) - 1):+.2f} %)")


# Peak resident memory from VmHWM, which starts afresh in the new process
# (ru_maxrss would carry over the benchmark process's own peak).
MEMORY_PROBE = r"""
import sys
import numpy as np
import _corvanth_core as cc

def peak():
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])

rng = np.random.default_rng(3)
scene = cc.Scene(640, 480)
for k in range(200):
    pts = list(zip((rng.random(200) * 640).tolist(), (rng.random(200) * 480).tolist()))
    scene.add_path(pts, stroke_color=(k, 80, 160, 255), stroke_width=1.0)
before = peak()
png = scene.to_png(float(sys.argv[1]))
after = peak()
print(before, after)
"""


def bench_memory():
    dpi = 600.0
    out = subprocess.run([sys.executable, "-c", MEMORY_PROBE, str(dpi)], check=True,
                         capture_output=True, text=True).stdout.split()
    before, after = (int(v) * 1024 for v in out)
    w, h = round(640 * dpi / 72), round(480 * dpi / 72)
    raster = w * h * 4
    print(f"peak memory of a {w} x {h} render: {(after - before) / 1e6:.0f} MB over the "
          f"baseline, {(after - before) / raster:.2f}x the {raster / 1e6:.0f} MB raster")


if __name__ == "__main__":
    bench_figure()
    bench_encode()
    bench_memory()
