"""A small figure of the drawing basics: lines, filled shapes, a clipped
plot area, a group drawn at half opacity, and an image.

Usage: python shapes_and_layers.py OUTPUT_FOLDER
Writes shapes_and_layers.png, .svg and .pdf on a light page, and
shapes_and_layers_transparent.png, .svg and .pdf with no page painted at all,
to lay over any background.
"""

import math
import sys

import _corvanth_core as cc
from _export import write_all

BLACK = (0, 0, 0, 255)
GREY = (120, 120, 120, 255)


def frame(scene, x, y, w, h):
    scene.add_path([(x, y), (x + w, y), (x + w, y + h), (x, y + h)], stroke_color=BLACK,
                   stroke_width=0.8, close=True, join="miter")


def wave_panel(scene, x, y, w, h):
    """Two curves and the band between them, clipped to the plot area."""
    scene.begin_group(1, 0, 0, 1, x, y, clip=(0, 0, w, h))
    xs = [i / 400 for i in range(401)]
    upper = [(t * w, h * (0.45 - 0.3 * math.sin(2 * math.pi * 1.5 * t))) for t in xs]
    lower = [(t * w, h * (0.6 - 0.25 * math.cos(2 * math.pi * 1.2 * t))) for t in xs]
    scene.add_path(upper + lower[::-1], fill_color=(31, 119, 180, 60), close=True)
    # Overshooting the plot area on purpose: the clip trims it.
    scene.add_path([(-20, h * 0.9), (w + 20, h * 0.05)], stroke_color=GREY, stroke_width=1,
                   dash=[4, 3])
    scene.add_path(upper, stroke_color=(31, 119, 180, 255), stroke_width=1.6, join="round")
    scene.add_path(lower, stroke_color=(214, 39, 40, 255), stroke_width=1.6, cap="round")
    scene.end_group()
    frame(scene, x, y, w, h)


def circle(cx, cy, r, n=96):
    return [(cx + r * math.cos(2 * math.pi * k / n), cy + r * math.sin(2 * math.pi * k / n))
            for k in range(n)]


def layered_panel(scene, x, y, w, h):
    """Three opaque discs in a group at 50 %: overlaps do not show through."""
    scene.begin_group(1, 0, 0, 1, x, y, opacity=0.5)
    r = min(w, h) * 0.28
    for (fx, fy), color in zip([(0.38, 0.40), (0.62, 0.40), (0.50, 0.62)],
                               [(228, 26, 28, 255), (55, 126, 184, 255), (77, 175, 74, 255)]):
        scene.add_path(circle(fx * w, fy * h, r), fill_color=color, close=True)
    scene.end_group()
    # The same discs with their own transparency, for comparison.
    scene.begin_group(1, 0, 0, 1, x + w + 20, y)
    for (fx, fy), color in zip([(0.38, 0.40), (0.62, 0.40), (0.50, 0.62)],
                               [(228, 26, 28, 128), (55, 126, 184, 128), (77, 175, 74, 128)]):
        scene.add_path(circle(fx * w, fy * h, r), fill_color=color, close=True,
                       stroke_color=BLACK, stroke_width=0.5)
    scene.end_group()


def image_panel(scene, x, y, w, h):
    """A 24 x 16 image: small enough to be shown as crisp cells."""
    cols, rows = 24, 16
    rgba = bytearray()
    for j in range(rows):
        for i in range(cols):
            v = math.sin(i / 3.0) * math.cos(j / 2.5)
            rgba += bytes((int(127 + 127 * v), int(90 + 60 * (j / rows)), int(127 - 127 * v), 255))
    scene.add_image(bytes(rgba), cols, rows, x, y, w, h)
    frame(scene, x, y, w, h)
    # A star drawn over the image with the even-odd rule leaves its core open.
    star = [(x + w / 2 + 0.4 * h * math.sin(4 * math.pi * k / 5),
             y + h / 2 - 0.4 * h * math.cos(4 * math.pi * k / 5)) for k in range(5)]
    scene.add_path(star, fill_color=(255, 255, 255, 200), fill_rule="evenodd", close=True,
                   stroke_color=BLACK, stroke_width=1, join="bevel")


def build(background=True):
    scene = cc.Scene(480, 320)
    if background:
        scene.add_path([(0, 0), (480, 0), (480, 320), (0, 320)], fill_color=(248, 248, 244, 255),
                       close=True)
    wave_panel(scene, 30, 20, 250, 150)
    image_panel(scene, 310, 20, 150, 100)
    layered_panel(scene, 30, 190, 130, 110)
    return scene


def main(out):
    write_all(build(), out, "shapes_and_layers", dpi=200.0)
    # No background shape and no page fill: everything outside the drawing
    # stays fully transparent.
    write_all(build(background=False), out, "shapes_and_layers_transparent", dpi=100.0,
              transparent=True, example="shapes_and_layers",
              note="transparent page: no background painted")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "out")
