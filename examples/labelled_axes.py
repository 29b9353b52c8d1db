"""A plot frame with tick labels, axis labels and a bold title, all drawn with
Scene.add_text and placed with measure_text and font_vmetrics.

    python3 examples/labelled_axes.py OUT_DIR     # writes OUT_DIR/labelled_axes.png, .svg and .pdf
"""

import math
import pathlib
import sys

import _corvanth_core as cc
from _export import write_all

WIDTH, HEIGHT = 360.0, 240.0
LEFT, RIGHT, TOP, BOTTOM = 52.0, 344.0, 34.0, 200.0
BLACK = (0, 0, 0, 255)
SIZE = 9.0


def build_scene():
    scene = cc.Scene(WIDTH, HEIGHT)
    scene.add_path([(0, 0), (WIDTH, 0), (WIDTH, HEIGHT), (0, HEIGHT)], fill_color=(255, 255, 255, 255),
                   close=True)
    scene.add_path([(LEFT, TOP), (RIGHT, TOP), (RIGHT, BOTTOM), (LEFT, BOTTOM)], stroke_color=BLACK,
                   stroke_width=0.8, close=True)
    ascent, descent, _ = scene.font_vmetrics(SIZE)

    # x ticks 0 .. 2π, labels centred under each tick.
    for i in range(5):
        value = i * math.pi / 2
        x = LEFT + (RIGHT - LEFT) * value / (2 * math.pi)
        scene.add_path([(x, BOTTOM), (x, BOTTOM + 4)], stroke_color=BLACK, stroke_width=0.8)
        label = ["0", "π/2", "π", "3π/2", "2π"][i]
        scene.add_text(x - scene.measure_text(label, SIZE) / 2, BOTTOM + 6 + ascent, label, SIZE)

    # y ticks -1 .. 1, labels right-aligned and centred on the tick vertically.
    for i in range(5):
        value = -1 + i * 0.5
        y = BOTTOM - (BOTTOM - TOP) * (value + 1) / 2
        scene.add_path([(LEFT - 4, y), (LEFT, y)], stroke_color=BLACK, stroke_width=0.8)
        label = f"{value:g}".replace("-", "\u2212")
        width = scene.measure_text(label, SIZE)
        scene.add_text(LEFT - 6 - width, y + (ascent - descent) / 2, label, SIZE)

    points = [(LEFT + (RIGHT - LEFT) * k / 200,
               BOTTOM - (BOTTOM - TOP) * (math.sin(2 * math.pi * k / 200) + 1) / 2) for k in range(201)]
    scene.add_path(points, stroke_color=(31, 119, 180, 255), stroke_width=1.5)

    title = "sin(x) over one period"
    scene.add_text((LEFT + RIGHT - scene.measure_text(title, 12, "body-bold")) / 2, TOP - 10, title, 12,
                   BLACK, "body-bold")
    xlabel = "phase x (radians)"
    scene.add_text((LEFT + RIGHT - scene.measure_text(xlabel, 10)) / 2, HEIGHT - 10, xlabel, 10,
                   (60, 60, 60, 255), "body-italic")
    return scene


def main(out_dir):
    write_all(build_scene(), out_dir, "labelled_axes", dpi=200.0)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "out")
