"""Peak memory of PNG export against the size of its raster.

Each case runs in a fresh process: once the scene is built, the peak
resident set (VmHWM in /proc/self/status) is reset to the current one
(VmRSS) through /proc/self/clear_refs, and read again after to_png. The
rise is what the export itself needed at its peak, here compared with the
raster it renders (width x height x 4 bytes).

1. The typical figure (examples/typical_figure.py) at 200 dpi.
2. A 10,000 x 10,000 px page (10,000 pt at 72 dpi) with lines, text and
   a heatmap, opaque and transparent (the transparent one is
   unpremultiplied before encoding).
3. 2,000 overlapping labels on a 600 x 600 pt page at 200 dpi (the first
   page of bench_text_pages.py): the glyph cache's masks and the places of
   its 32,000 glyphs on top of the raster.

Ideal is a little above 1x: the raster plus the pieces being compressed
and the compressed file.
"""

import pathlib
import subprocess
import sys

HERE = pathlib.Path(__file__).resolve().parent

PROBE = r"""
import math, sys
import _corvanth_core as cc

def status(field):
    with open("/proc/self/status") as lines:
        for line in lines:
            if line.startswith(field + ":"):
                return int(line.split()[1]) * 1024

def reset_peak():
    # Building the scene may have peaked higher than the export will: start
    # the peak afresh from the current resident set.
    with open("/proc/self/clear_refs", "w") as clear:
        clear.write("5")

def typical():
    sys.path.insert(0, sys.argv[2])
    import typical_figure
    return typical_figure.build(), 200.0, typical_figure.WIDTH, typical_figure.HEIGHT

def big_page():
    side = 10000.0
    scene = cc.Scene(side, side)
    for k in range(40):
        xs = [side * i / 999 for i in range(1000)]
        ys = [side / 2 + side / 3 * math.sin(i / 60.0 + k) for i in range(1000)]
        scene.add_path(list(zip(xs, ys)), stroke_color=(k * 6, 60, 200, 255), stroke_width=4.0)
    for k in range(50):
        scene.add_text(100.0 + 180.0 * (k % 50), 300.0 + 190.0 * k, "label %d" % k, 40.0)
    lut = cc.colormap_rgba_lut(cc.colormap_table("viridis"), 1.0)
    values = [math.sin(i / 7.0) * math.cos(j / 5.0) for j in range(64) for i in range(64)]
    scene.add_colormapped_image(values, 64, 64, -1.0, 1.0, lut, True, 6000.0, 6000.0,
                                3000.0, 3000.0)
    return scene, 72.0, side, side

def labels():
    sys.path.insert(0, sys.argv[4])
    import bench_text_pages
    page = bench_text_pages.scattered_labels()
    return bench_text_pages.our_scene(page), 200.0, page.width, page.height

case, transparent = sys.argv[1], sys.argv[3] == "1"
scene, dpi, width, height = {"typical": typical, "page": big_page, "labels": labels}[case]()
import gc
gc.collect()
reset_peak()
before = status("VmRSS")
png = scene.to_png(dpi, transparent)
after = status("VmHWM")
w, h = round(width * dpi / 72.0), round(height * dpi / 72.0)
print(before, after, w, h, len(png))
"""

CASES = [
    ("typical figure, 200 dpi", "typical", False),
    ("10,000 x 10,000 px page, opaque", "page", False),
    ("10,000 x 10,000 px page, transparent", "page", True),
    ("2,000 labels, 600 x 600 pt at 200 dpi", "labels", False),
]


def measure(case, transparent):
    out = subprocess.run(
        [sys.executable, "-c", PROBE, case, str(HERE.parent / "examples"),
         "1" if transparent else "0", str(HERE)],
        check=True, capture_output=True, text=True).stdout.split()
    return [int(v) for v in out]


def main():
    print("peak memory of to_png (VmHWM over VmRSS before the export, fresh process per case)")
    for label, case, transparent in CASES:
        before, after, w, h, size = measure(case, transparent)
        raster = w * h * 4
        rise = after - before
        print(f"  {label}: {w} x {h} px, raster {raster / 1e6:.0f} MB, file "
              f"{size / 1e6:.1f} MB; peak {after / 1e6:.0f} MB, rise {rise / 1e6:.0f} MB = "
              f"{rise / raster:.2f}x the raster")


if __name__ == "__main__":
    main()
