"""A travelling wave in twelve frames, one Scene per frame, written as an
animated GIF (palette-quantised) and as an animated PNG (full colour).

    python3 examples/travelling_wave.py OUT_DIR
    # writes OUT_DIR/travelling_wave.gif and OUT_DIR/travelling_wave.apng, and
    # the first frame as travelling_wave_frame1.png, .svg and .pdf
"""

import math
import pathlib
import sys

import _corvanth_core as cc
from _export import write, write_all

WIDTH, HEIGHT = 320.0, 200.0
LEFT, RIGHT, TOP, BOTTOM = 40.0, 305.0, 30.0, 170.0
FRAMES = 12
BLACK = (0, 0, 0, 255)
BLUE = (31, 119, 180, 255)
ORANGE = (255, 127, 14, 255)


def build_frame(k):
    phase = 2 * math.pi * k / FRAMES
    scene = cc.Scene(WIDTH, HEIGHT)
    scene.add_path([(0, 0), (WIDTH, 0), (WIDTH, HEIGHT), (0, HEIGHT)],
                   fill_color=(255, 255, 255, 255), close=True)
    # The plot area maps x in [0, 4π] and y in [-1.2, 1.2] through the fast path.
    ax = (RIGHT - LEFT) / (4 * math.pi)
    ay = -(BOTTOM - TOP) / 2.4
    by = (TOP + BOTTOM) / 2
    scene.begin_group(1, 0, 0, 1, 0, 0, clip=(LEFT, TOP, RIGHT - LEFT, BOTTOM - TOP))
    xs = [4 * math.pi * i / 400 for i in range(401)]
    wave = [math.sin(x - phase) * math.exp(-0.08 * x) for x in xs]
    envelope = [math.exp(-0.08 * x) for x in xs]
    scene.add_band_xform(xs, [-e for e in envelope], envelope, ax, LEFT, ay, by,
                         (31, 119, 180, 40))
    scene.add_line_xform(xs, wave, ax, LEFT, ay, by, BLUE, stroke_width=2.0)
    crest = (phase + math.pi / 2) % (2 * math.pi)
    scene.add_markers_xform([crest], [math.sin(crest - phase) * math.exp(-0.08 * crest)],
                            ax, LEFT, ay, by, "o", 8.0, ORANGE, edge_color=BLACK)
    scene.end_group()
    scene.add_path([(LEFT, TOP), (RIGHT, TOP), (RIGHT, BOTTOM), (LEFT, BOTTOM)],
                   stroke_color=BLACK, stroke_width=0.8, close=True)
    title = f"damped wave, frame {k + 1} of {FRAMES}"
    scene.add_text((LEFT + RIGHT - scene.measure_text(title, 11, "body-bold")) / 2, TOP - 10,
                   title, 11, BLACK, "body-bold")
    return scene


def main(out_dir):
    out = pathlib.Path(out_dir)
    scenes = [build_frame(k) for k in range(FRAMES)]
    # 1.5 px per point, 80 ms a frame.
    write("travelling_wave", out / "travelling_wave.gif", lambda: cc.scenes_to_gif(scenes, 1.5, 8),
          note="animated, palette-quantised")
    # 108 dpi (1.5 px per point), 2/25 s = 80 ms a frame.
    write("travelling_wave", out / "travelling_wave.apng",
          lambda: cc.scenes_to_apng(scenes, 108.0, 2, 25), note="animated, full colour")
    write_all(scenes[0], out, "travelling_wave_frame1", dpi=108.0, example="travelling_wave",
              note="first frame")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "out")
