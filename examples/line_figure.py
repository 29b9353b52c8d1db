"""A small line figure: an axes group with a clip, a curve, a filled band and an image.

    python3 examples/line_figure.py OUT_DIR       # writes OUT_DIR/line_figure.png, .svg and .pdf
"""

import math
import sys

import _corvanth_core as cc
from _export import write_all


def build():
    scene = cc.Scene(320.0, 200.0)
    scene.add_path([(0, 0), (320, 0), (320, 200), (0, 200)], fill_color=(255, 255, 255, 255),
                   close=True)
    scene.begin_group(1, 0, 0, 1, 40, 20, clip=(0.0, 0.0, 260.0, 150.0))
    xs = [i * 260.0 / 199 for i in range(200)]
    curve = [(x, 75 - 60 * math.sin(x / 30.0)) for x in xs]
    band = curve + [(x, y + 25) for x, y in reversed(curve)]
    scene.add_path(band, fill_color=(31, 119, 180, 60), close=True)
    scene.add_path(curve, stroke_color=(31, 119, 180, 255), stroke_width=2.0)
    scene.add_path([(0, 140), (260, 140)], stroke_color=(200, 50, 50, 255), dash=[6.0, 3.0])
    pixels = bytes(v for y in range(16) for x in range(16) for v in (x * 16, y * 16, 128, 255))
    scene.add_image(pixels, 16, 16, 200.0, 10.0, 50.0, 50.0)
    scene.end_group()
    scene.add_path([(40, 20), (300, 20), (300, 170), (40, 170)], stroke_color=(0, 0, 0, 255),
                   close=True, join="miter")
    return scene


if __name__ == "__main__":
    write_all(build(), sys.argv[1] if len(sys.argv) > 1 else "out", "line_figure", dpi=150.0)
