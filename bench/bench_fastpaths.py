"""Data-to-device fast paths against numpy doing only the affine mapping of the
same arrays (`bx + ax * x`, and `by + ay * y` where there is a y array).

Each line is one whole call (argument conversion, mapping, filtering,
simplification, node building) in nanoseconds per point, best of a few
runs, and its ratio to the numpy mapping alone; the target is 3x or less.
Both sides are timed in CPU time of the calling thread (page faults
included), so that other processes on a shared machine do not skew the
ratio. The bytes per point that the call had to fault in fresh from the
system (its copies of the arrays and the node it builds) are shown too:
numpy's repeated mapping reuses warm memory, and on a virtual machine a
page fault can cost more than the arithmetic of the whole page.

Whether freed memory comes back warm depends on the C library's allocator:
glibc hands large blocks back to the system (and faults them in again) by
thresholds that the previous calls move, for numpy's temporaries and our
buffers alike. So the table is printed twice: with the allocator as it
comes, then, in a fresh process, with trimming and mmap thresholds raised
(GLIBC_TUNABLES) so that both sides reuse warm memory and the ratio is
the cost of the work itself.
"""

import os
import subprocess
import sys

import gc
import resource
import time

import numpy as np

import _corvanth_core as cc

REPEATS = 9
N_LINE = 1_000_000
N_MARKERS = 1_000_000
IMAGE_SIDE = 2000

# An axes of about 500 x 400 device units.
WIDTH, HEIGHT = 500.0, 400.0


def minor_faults():
    return resource.getrusage(resource.RUSAGE_SELF).ru_minflt


def best_of(run, setup=lambda: None):
    """Best CPU time of a few runs, and the page faults of that run."""
    best, faults = float("inf"), 0
    for _ in range(REPEATS):
        state = setup()
        gc.collect()
        faults_before = minor_faults()
        start = time.thread_time()
        run(state)
        elapsed = time.thread_time() - start
        if elapsed < best:
            best, faults = elapsed, minor_faults() - faults_before
        del state
    return best, faults


def numpy_affine(*pairs, log=False):
    """Time of numpy mapping every (array, a, b) as b + a * array, or with
    log as b + a * np.log10(array): what a log-scaled line costs numpy."""
    def run(_):
        for values, a, b in pairs:
            b + a * (np.log10(values) if log else values)
    return best_of(run)[0]


def scene_call(method, *args, **kwargs):
    def setup():
        return cc.Scene(WIDTH, HEIGHT)

    def run(scene):
        getattr(scene, method)(*args, **kwargs)
    return best_of(run, setup)


def report(label, measured, count, baseline):
    seconds, faults = measured
    print(f"{label:<46} {seconds * 1e9 / count:7.2f} ns/point   "
          f"numpy {baseline * 1e9 / count:6.2f} ns/point   ratio {seconds / baseline:5.2f}x"
          f"   fresh memory {faults * resource.getpagesize() / count:5.1f} B/point",
          flush=True)


def line_mapping(scale, ys):
    """The affine steps of an axes of WIDTH x HEIGHT for the line data."""
    if scale == "linear":
        ax, bx = WIDTH / N_LINE, 0.0
        lo, hi = ys.min(), ys.max()
        ay, by = -HEIGHT / (hi - lo), HEIGHT + HEIGHT * lo / (hi - lo)
    else:
        ax, bx = WIDTH / np.log10(N_LINE), 0.0
        lo, hi = np.log10(ys.min()), np.log10(ys.max())
        ay, by = -HEIGHT / (hi - lo), HEIGHT + HEIGHT * lo / (hi - lo)
    return float(ax), float(bx), float(ay), float(by)


def main():
    rng = np.random.default_rng(7)

    # A noisy time series: x increasing, y a random walk kept positive for log.
    xs = np.arange(1.0, N_LINE + 1.0)
    ys = np.exp(np.cumsum(rng.normal(0.0, 0.01, N_LINE)))
    mx = rng.normal(0.0, 1.0, N_MARKERS)
    my = rng.normal(0.0, 1.0, N_MARKERS)
    marker_mapping = (WIDTH / 8, WIDTH / 2, -HEIGHT / 8, HEIGHT / 2)
    field = rng.normal(0.0, 1.0, IMAGE_SIDE * IMAGE_SIDE)
    lut = bytes(range(256)) * 4
    count = IMAGE_SIDE * IMAGE_SIDE

    # The numpy mappings are all timed first, before any call of ours has
    # allocated and freed large buffers: how the allocator then hands out
    # memory to numpy's temporaries would otherwise move the baseline.
    line_baselines = {}
    for scale in ("linear", "log"):
        ax, bx, ay, by = line_mapping(scale, ys)
        line_baselines[scale] = numpy_affine((xs, ax, bx), (ys, ay, by), log=scale == "log")
    ax, bx, ay, by = marker_mapping
    marker_baseline = numpy_affine((mx, ax, bx), (my, ay, by))
    image_baseline = numpy_affine((field, 1.0 / 6.0, 0.5))

    for scale in ("linear", "log"):
        ax, bx, ay, by = line_mapping(scale, ys)
        for simplify in (True, False):
            measured = scene_call("add_line_xform", xs, ys, ax, bx, ay, by, (0, 0, 255, 255),
                                  simplify=simplify, x_scale=scale, y_scale=scale)
            report(f"add_line_xform {N_LINE:,} {scale}, simplify {'on' if simplify else 'off'}",
                   measured, N_LINE, line_baselines[scale])

    ax, bx, ay, by = marker_mapping
    measured = scene_call("add_markers_xform", mx, my, ax, bx, ay, by, "o", 3.0, (255, 0, 0, 255))
    report(f"add_markers_xform {N_MARKERS:,}", measured, N_MARKERS, marker_baseline)

    for norm, vmin in (("linear", -3.0), ("log", 0.01)):
        measured = scene_call("add_colormapped_image", field, IMAGE_SIDE, IMAGE_SIDE, vmin,
                              3.0, lut, True, 0.0, 0.0, WIDTH, HEIGHT, norm=norm)
        report(f"add_colormapped_image {IMAGE_SIDE}x{IMAGE_SIDE} {norm}", measured, count,
               image_baseline)


WARM_TUNABLES = "glibc.malloc.trim_threshold=4294967296:glibc.malloc.mmap_threshold=4294967296"

if __name__ == "__main__":
    if os.environ.get("GLIBC_TUNABLES") == WARM_TUNABLES:
        main()
    else:
        print("allocator as it comes:", flush=True)
        main()
        print("allocator keeping freed memory (both sides warm):", flush=True)
        subprocess.run([sys.executable, __file__], check=True,
                       env={**os.environ, "GLIBC_TUNABLES": WARM_TUNABLES})
