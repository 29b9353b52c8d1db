"""A bar chart labelled in Hebrew and Arabic, with years, prices and Latin
units inside the labels: each label is laid out by the bidirectional
algorithm, so its words and numbers stand as a reader of that script
expects, and measure_text gives the width that is drawn (right-aligned tick
labels, centred title). The Arabic labels need a host face with Arabic
(DejaVu Sans on Debian); without one they draw as boxes.

    python3 examples/right_to_left_labels.py OUT_DIR   # writes OUT_DIR/right_to_left_labels.png, .svg and .pdf
"""

import sys

import _corvanth_core as cc
from _export import write_all

WIDTH, HEIGHT = 420.0, 260.0
LEFT, RIGHT, TOP, BOTTOM = 150.0, 400.0, 46.0, 220.0
BLACK = (0, 0, 0, 255)
BARS = [
    ("מכירות 2024 (₪)", 82.5),
    ("הכנסות Q3", 64.0),
    ("مبيعات 2023", 71.2),
    ("الربح (%) 12.5", 38.9),
    ("שנה: 1,250.75 kg", 55.0),
]


def build_scene():
    scene = cc.Scene(WIDTH, HEIGHT)
    scene.add_path([(0, 0), (WIDTH, 0), (WIDTH, HEIGHT), (0, HEIGHT)], fill_color=(255, 255, 255, 255),
                   close=True)
    ascent, descent, _ = scene.font_vmetrics(10)
    step = (BOTTOM - TOP) / len(BARS)
    for i, (label, value) in enumerate(BARS):
        top = TOP + i * step + step * 0.15
        bottom = TOP + (i + 1) * step - step * 0.15
        right = LEFT + (RIGHT - LEFT) * value / 100
        scene.add_path([(LEFT, top), (right, top), (right, bottom), (LEFT, bottom)],
                       fill_color=(31, 119, 180, 255), close=True)
        # Right-aligned against the axis by the measured width.
        baseline = (top + bottom) / 2 + (ascent - descent) / 2
        scene.add_text(LEFT - 8 - scene.measure_text(label, 10), baseline, label, 10)
        figure = f"{value:.1f}"
        scene.add_text(right + 4, baseline, figure, 9, (60, 60, 60, 255))
    scene.add_path([(LEFT, TOP - 6), (LEFT, BOTTOM + 6)], stroke_color=BLACK, stroke_width=0.8)
    title = "תוצאות 2024 לפי אזור (מיליוני ₪)"
    scene.add_text((WIDTH - scene.measure_text(title, 13, "body-bold")) / 2, 26, title, 13, BLACK,
                   "body-bold")
    note = "المصدر: تقرير 2024، صفحة 7"
    scene.add_text(WIDTH - 12 - scene.measure_text(note, 8), HEIGHT - 12, note, 8, (90, 90, 90, 255))
    return scene


def main(out_dir):
    write_all(build_scene(), out_dir, "right_to_left_labels", dpi=200.0)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "out")
