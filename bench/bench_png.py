"""PNG export against its peers, in one run (the typical figure against
matplotlib is bench_figure.py).

1. PNG encoding of a 4000 x 3000 RGBA image against Pillow's PNG writer at
   the same zlib level (6), with both file sizes.
2. Peak memory of one render against the size of its raster.

Prints ratios (peer time / our time: above 1 means faster than the peer).
"""

import io
import os
import subprocess
import sys

import numpy as np

import _corvanth_core as cc
import results
from timing import best_of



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
    results.record("PNG encoding", "4000 x 3000 RGBA image", ours_time, {"Pillow": peer_time})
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
    bench_encode()
    bench_memory()
