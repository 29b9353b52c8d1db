"""Animated export against its peer, in one run.

30 frames of a 640 x 480 px animated line plot (a 2,000-point curve moving
through an axes frame with ticks, tick labels and a title):

1. ours: build the 30 scenes, then scenes_to_gif (scale 1) and
   scenes_to_apng (72 dpi, the same pixel size);
2. matplotlib: the same plot drawn by matplotlib's Agg backend frame by
   frame and saved by its PillowWriter (Pillow's GIF writer), the writer a
   matplotlib user picks for a GIF.

Prints frames per second and ratios (peer time / our time: above 1 means
faster than the peer).
"""

import io
import math
import os
import tempfile

import numpy as np
from PIL import Image

import _corvanth_core as cc
import results
from timing import best_of

FRAMES = 30
W, H = 640, 480
POINTS = 2000
REPEAT = 3
LEFT, RIGHT, TOP, BOTTOM = 60.0, 620.0, 40.0, 430.0
X = np.linspace(0.0, 4 * math.pi, POINTS)


def curve(k):
    return np.sin(X - 2 * math.pi * k / FRAMES) * np.exp(-0.1 * X)


def our_scene(k):
    black = (0, 0, 0, 255)
    scene = cc.Scene(W, H)
    scene.add_path([(0, 0), (W, 0), (W, H), (0, H)], fill_color=(255, 255, 255, 255), close=True)
    ax = (RIGHT - LEFT) / (4 * math.pi)
    ay = -(BOTTOM - TOP) / 2.2
    by = (TOP + BOTTOM) / 2
    scene.begin_group(1, 0, 0, 1, 0, 0, clip=(LEFT, TOP, RIGHT - LEFT, BOTTOM - TOP))
    scene.add_line_xform(X, curve(k), ax, LEFT, ay, by, (31, 119, 180, 255), stroke_width=2.0)
    scene.end_group()
    scene.add_path([(LEFT, TOP), (RIGHT, TOP), (RIGHT, BOTTOM), (LEFT, BOTTOM)],
                   stroke_color=black, stroke_width=0.8, close=True)
    for i in range(5):
        x = LEFT + (RIGHT - LEFT) * i / 4
        scene.add_path([(x, BOTTOM), (x, BOTTOM + 4)], stroke_color=black, stroke_width=0.8)
        label = f"{i * math.pi:.1f}"
        scene.add_text(x - scene.measure_text(label, 10) / 2, BOTTOM + 16, label, 10)
    for i in range(5):
        value = -1 + i * 0.5
        y = by + ay * value
        scene.add_path([(LEFT - 4, y), (LEFT, y)], stroke_color=black, stroke_width=0.8)
        label = f"{value:g}"
        scene.add_text(LEFT - 8 - scene.measure_text(label, 10), y + 4, label, 10)
    title = f"frame {k + 1}"
    scene.add_text((LEFT + RIGHT - scene.measure_text(title, 12)) / 2, TOP - 12, title, 12)
    return scene


def ours():
    build, scenes = best_of(lambda: [our_scene(k) for k in range(FRAMES)])
    gif_time, gif = best_of(lambda: cc.scenes_to_gif(scenes, 1.0, 5))
    apng_time, apng = best_of(lambda: cc.scenes_to_apng(scenes, 72.0, 1, 20))
    assert Image.open(io.BytesIO(gif)).size == (W, H)
    return build, gif_time, len(gif), apng_time, len(apng)


def matplotlib_gif():
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    from matplotlib.animation import PillowWriter

    fig = plt.figure(figsize=(W / 100, H / 100), dpi=100)
    axes = fig.add_axes([LEFT / W, 1 - BOTTOM / H, (RIGHT - LEFT) / W, (BOTTOM - TOP) / H])
    axes.set_xlim(0, 4 * math.pi)
    axes.set_ylim(-1.1, 1.1)
    axes.set_xticks([i * math.pi for i in range(5)])
    axes.set_yticks([-1, -0.5, 0, 0.5, 1])
    (line,) = axes.plot(X, curve(0), color="#1f77b4", lw=2.0)
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "peer.gif")

        def run():
            writer = PillowWriter(fps=20)
            with writer.saving(fig, path, dpi=100):
                for k in range(FRAMES):
                    line.set_ydata(curve(k))
                    axes.set_title(f"frame {k + 1}")
                    writer.grab_frame()
            return os.path.getsize(path)

        elapsed, size = best_of(run)
        image = Image.open(path)
        assert image.size == (W, H) and image.n_frames == FRAMES
    plt.close(fig)
    return elapsed, size


def main():
    build, gif_time, gif_size, apng_time, apng_size = ours()
    peer_time, peer_size = matplotlib_gif()
    fps = lambda seconds: FRAMES / seconds
    results.record("animation", f"{FRAMES} frames, build + GIF", build + gif_time,
                   {"matplotlib + PillowWriter GIF": peer_time})
    results.record("animation", f"{FRAMES} frames, build + APNG", build + apng_time,
                   {"matplotlib + PillowWriter GIF": peer_time})
    print(f"{FRAMES} frames of {W} x {H} px, best of {REPEAT}")
    print(f"  ours: build scenes {build * 1e3:7.1f} ms")
    print(f"  ours: GIF export   {gif_time * 1e3:7.1f} ms  {fps(gif_time):6.1f} fps  "
          f"{gif_size / 1e3:7.1f} kB")
    print(f"  ours: APNG export  {apng_time * 1e3:7.1f} ms  {fps(apng_time):6.1f} fps  "
          f"{apng_size / 1e3:7.1f} kB")
    print(f"  ours: build + GIF  {(build + gif_time) * 1e3:7.1f} ms  "
          f"{fps(build + gif_time):6.1f} fps")
    print(f"  matplotlib + PillowWriter GIF {peer_time * 1e3:7.1f} ms  {fps(peer_time):6.1f} fps  "
          f"{peer_size / 1e3:7.1f} kB")
    print(f"  ratio GIF (matplotlib / ours, build + export): {peer_time / (build + gif_time):.2f}")
    print(f"  ratio APNG (matplotlib GIF / ours APNG, build + export): "
          f"{peer_time / (build + apng_time):.2f}")


if __name__ == "__main__":
    main()
