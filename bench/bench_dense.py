"""Dense data to PNG at 200 dpi against matplotlib's Agg backend, in one run.

A noisy signal, ys = sin(x) + 0.2 * noise, on a 600 x 300 pt page:
- a line of N points through `add_line_xform` (matplotlib: plot), width
  0.8 pt without simplification, with it, and width 2 pt with it;
- a band of N points through `add_band_xform`, the signal +- 0.3
  (matplotlib: fill_between), translucent.
Each side runs from the numpy arrays to PNG bytes. Then the time per point
of our line and band from 10k to 10M points, less the PNG encoding: the scan conversion is linear
in the edges it crosses, so the time per point should stay flat.

Times are the best of a few runs, in wall time (our render runs on every
core) with the process's CPU time beside it (all threads), which a machine
shared with other work disturbs less. Ratios are matplotlib time / our
time: above 1 means we are faster.
"""

import io
import os
import sys
import time

# numpy's BLAS threads are never needed here; idle, they spin and take CPU
# from whichever side runs next.
os.environ.setdefault("OPENBLAS_NUM_THREADS", "1")

import numpy as np  # noqa: E402

import _corvanth_core as cc  # noqa: E402
from pixel_copy import same_pixels_scene  # noqa: E402

PAGE_W, PAGE_H, DPI = 600.0, 300.0, 200.0
BOX = (20.0, 20.0, 560.0, 260.0)  # x, y, w, h of the plotting area in points
COLOR = (31, 119, 180, 255)
BAND_COLOR = (31, 119, 180, 128)


def best_of(run, repeat=3):
    wall, cpu = float("inf"), float("inf")
    for _ in range(repeat):
        w0, c0 = time.perf_counter(), time.process_time()
        run()
        wall = min(wall, time.perf_counter() - w0)
        cpu = min(cpu, time.process_time() - c0)
    return wall, cpu


def signal(n, seed=0):
    rng = np.random.default_rng(seed)
    x = np.linspace(0.0, 20.0, n)
    return x, np.sin(x) + 0.2 * rng.standard_normal(n)


def mapping(x, y):
    bx, by, bw, bh = BOX
    lo, hi = -2.0, 2.0
    ax = bw / (x[-1] - x[0])
    ay = -bh / (hi - lo)
    return ax, bx - ax * x[0], ay, by + bh - ay * lo


def our_line(x, y, width, simplify):
    ax, bx, ay, by = mapping(x, y)
    scene = cc.Scene(PAGE_W, PAGE_H)
    scene.add_line_xform(x, y, ax, bx, ay, by, COLOR, width, simplify=simplify)
    return scene.to_png(DPI)


def our_band(x, y):
    ax, bx, ay, by = mapping(x, y)
    scene = cc.Scene(PAGE_W, PAGE_H)
    scene.add_band_xform(x, y - 0.3, y + 0.3, ax, bx, ay, by, BAND_COLOR)
    return scene.to_png(DPI)


def mpl_figure():
    from matplotlib.figure import Figure
    fig = Figure(figsize=(PAGE_W / 72, PAGE_H / 72), dpi=DPI)
    bx, by, bw, bh = BOX
    ax = fig.add_axes((bx / PAGE_W, 1 - (by + bh) / PAGE_H, bw / PAGE_W, bh / PAGE_H))
    ax.set_axis_off()
    return fig, ax


def mpl_line(x, y, width, simplify):
    import matplotlib
    fig, ax = mpl_figure()
    with matplotlib.rc_context({"path.simplify": simplify}):
        ax.plot(x, y, linewidth=width, color=np.array(COLOR[:3]) / 255)
        ax.set_xlim(x[0], x[-1])
        ax.set_ylim(-2, 2)
        buf = io.BytesIO()
        fig.savefig(buf, format="png", dpi=DPI)
    return buf.getvalue()


def mpl_band(x, y):
    fig, ax = mpl_figure()
    ax.fill_between(x, y - 0.3, y + 0.3, color=np.array(BAND_COLOR) / 255, linewidth=0)
    ax.set_xlim(x[0], x[-1])
    ax.set_ylim(-2, 2)
    buf = io.BytesIO()
    fig.savefig(buf, format="png", dpi=DPI)
    return buf.getvalue()


def have_matplotlib():
    try:
        import matplotlib  # noqa: F401
        matplotlib.use("Agg")
        return True
    except ImportError:
        return False


def compare(label, ours, theirs, repeat):
    wall, cpu = best_of(ours, repeat)
    line = f"{label:<40} ours {wall * 1000:8.1f} ms (cpu {cpu * 1000:8.1f})"
    if theirs is not None:
        try:
            their_wall, _ = best_of(theirs, 1)
            line += f"   matplotlib {their_wall * 1000:8.1f} ms   ratio {their_wall / wall:6.1f}x"
        except OverflowError as error:  # Agg gives up on too many cells
            line += f"   matplotlib fails: {error}"
    print(line, flush=True)


def main():
    n = 1_000_000
    x, y = signal(n)
    peer = have_matplotlib() and "--no-peer" not in sys.argv
    print(f"{n:,} noisy points, {PAGE_W:.0f} x {PAGE_H:.0f} pt at {DPI:.0f} dpi")
    compare("line 0.8 pt, simplification off", lambda: our_line(x, y, 0.8, False),
            (lambda: mpl_line(x, y, 0.8, False)) if peer else None, 3)
    compare("line 0.8 pt, simplification on", lambda: our_line(x, y, 0.8, True),
            (lambda: mpl_line(x, y, 0.8, True)) if peer else None, 3)
    compare("line 2 pt, simplification on", lambda: our_line(x, y, 2.0, True),
            (lambda: mpl_line(x, y, 2.0, True)) if peer else None, 3)
    compare("band (fill_between)", lambda: our_band(x, y),
            (lambda: mpl_band(x, y)) if peer else None, 3)

    # Encoding the page costs what its pixels cost, whatever drew them: it is
    # measured on a scene that only copies the same pixels and taken off
    # before dividing by the points.
    print("time per point (ns), drawing only (to_png less the encoding of its pixels), "
          "wall / cpu")
    print(f"{'points':>12} {'line 0.8 pt, no simplification':>34} {'band':>22}")
    for count in (10_000, 100_000, 1_000_000, 10_000_000):
        xs, ys = signal(count, 1)
        # Small counts take a few milliseconds, near the page's fixed costs
        # that are subtracted: more runs keep the difference steady.
        repeat = 15 if count <= 10_000 else 7 if count <= 100_000 else 3 if count < 10_000_000 else 1
        per = []
        for draw in (lambda: our_line(xs, ys, 0.8, False), lambda: our_band(xs, ys)):
            wall, cpu = best_of(draw, repeat)
            copy = same_pixels_scene(draw())
            ew, ec = best_of(lambda: copy.to_png(72.0), repeat)
            per += [max(wall - ew, 0.0) / count * 1e9, max(cpu - ec, 0.0) / count * 1e9]
        print(f"{count:>12,} {per[0]:>16.1f} / {per[1]:<16.1f} {per[2]:>10.1f} / {per[3]:<10.1f}",
              flush=True)


if __name__ == "__main__":
    main()
