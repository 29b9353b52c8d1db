"""Ctrl-C during a long export or reduction: a real SIGINT sent to a child
process stops the work, the child sees KeyboardInterrupt, and the scene is
left as it was."""

import os
import signal
import subprocess
import sys
import textwrap

import pytest

# The child builds its scene, exports it once small for reference, says
# "start" and begins the long call; the parent then sends SIGINT. On
# KeyboardInterrupt the child checks that the scene exports as before and is
# free for drawing again, then lets the interrupt end the process.
#
# For the scene exports the SIGINT handler tries to draw on the scene: that
# is refused exactly when the handler runs while the export still holds the
# scene, i.e. when the signal reached the call itself rather than the line
# after it. The reductions hold no scene; uninterrupted they would run for
# hours, so an interrupt that only arrives after them never arrives.
CHILD = textwrap.dedent("""
    import random, signal, sys
    import numpy as np
    import _corvanth_core as cc

    # Quick to export small, minutes to export at the sizes below.
    def dense_scene():
        scene = cc.Scene(600.0, 600.0)
        rng = random.Random(3)
        for k in range(400):
            cx, cy = rng.uniform(0, 600), rng.uniform(0, 600)
            points = [(cx + rng.uniform(-40, 40), cy + rng.uniform(-40, 40)) for _ in range(300)]
            scene.add_path(points, stroke_color=(k % 256, 90, 200, 200), stroke_width=0.7,
                           fill_color=(20, k % 256, 60, 40))
        return scene

    t = np.linspace(0.0, 1.0, 4000)
    grid = np.add.outer(np.sin(3 * t), np.cos(2 * t)).ravel()
    # Levels above the field: every level scans every cell, none gives lines.
    levels = np.linspace(5.0, 6.0, 100_000)
    samples, points = np.linspace(0.0, 1.0, 2_000_000), np.linspace(0.0, 1.0, 1_000_000)

    scene = dense_scene()
    reference = scene.to_svg(72.0), scene.to_png(8.0)
    name = sys.argv[1]
    long_call = {
        "to_png": lambda: scene.to_png(900.0),
        "scenes_to_apng": lambda: cc.scenes_to_apng([scene] * 6, 200.0, 1, 10),
        "gaussian_kde": lambda: cc.gaussian_kde(samples, points, 0.0),
        "contour_lines": lambda: cc.contour_lines(grid, 4000, 4000, levels),
    }[name]

    def during_export(signum, frame):
        try:
            scene.add_path([(0, 0), (1, 1)], stroke_color=(0, 0, 0, 255))
            print("handler drew", flush=True)
        except RuntimeError as error:
            print("handler:", error, flush=True)
        signal.signal(signal.SIGINT, signal.default_int_handler)
        raise KeyboardInterrupt

    if name.startswith(("to_", "scenes_")):
        signal.signal(signal.SIGINT, during_export)
    print("start", flush=True)
    try:
        long_call()
    except KeyboardInterrupt:
        print("interrupted", flush=True)
        print("same" if (scene.to_svg(72.0), scene.to_png(8.0)) == reference else "changed",
              flush=True)
        scene.add_path([(0, 0), (1, 1)], stroke_color=(0, 0, 0, 255))
        print("drawable", flush=True)
        raise
    print("finished", flush=True)
""")


def interrupt_child(args, after):
    """Runs `python -c *args`, sends SIGINT `after` seconds after the child
    prints "start", and returns its output, errors and exit status."""
    # A suite started in the background of a shell without job control runs
    # with SIGINT ignored, and a child would inherit that and never see the
    # signal: the child takes Python's own handler first.
    prelude = "import signal; signal.signal(signal.SIGINT, signal.default_int_handler)\n"
    child = subprocess.Popen([sys.executable, "-c", prelude + args[0], *args[1:]],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                             env=os.environ.copy())
    try:
        assert child.stdout.readline() == "start\n"
        try:
            child.wait(timeout=after)
        except subprocess.TimeoutExpired:
            pass
        child.send_signal(signal.SIGINT)
        out, err = child.communicate(timeout=240)
    finally:
        if child.poll() is None:
            child.kill()
            child.wait()
    return out, err, child.returncode


@pytest.mark.parametrize("call, handler_lines", [
    ("to_png", ["handler: Already borrowed"]),
    ("scenes_to_apng", ["handler: Already borrowed"]),
    ("gaussian_kde", []),
    ("contour_lines", []),
])
def test_sigint_interrupts_the_call_and_leaves_the_scene(call, handler_lines):
    # Give the long call a moment to get under way, then interrupt it.
    out, err, returncode = interrupt_child([CHILD, call], after=0.5)
    assert out.splitlines() == handler_lines + ["interrupted", "same", "drawable"], err
    # The process ends by the interrupt, with its traceback.
    assert err.splitlines()[-1] == "KeyboardInterrupt"
    assert returncode == -signal.SIGINT


# A page of 20,000 x 20,000 px (1.6 GB of raster) with long strokes: before
# the first band is drawn the export clears the raster, which alone faults
# in all of its memory. The child reports its peak resident memory after
# the interrupt, so the test sees whether the clearing itself stopped.
LARGE_PAGE_CHILD = textwrap.dedent("""
    import resource, sys
    import numpy as np
    import _corvanth_core as cc

    scene = cc.Scene(20000.0, 20000.0)
    xs = np.linspace(0.0, 20000.0, 2000)
    for k in range(200):
        ys = 100.0 * k + 50.0 * np.sin(xs / 300.0 + k)
        scene.add_path(list(zip(xs.tolist(), ys.tolist())), stroke_color=(k, 60, 90, 255),
                       stroke_width=2.0)
    print("start", flush=True)
    try:
        scene.to_png(72.0)
    except KeyboardInterrupt:
        peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss * 1024
        print("interrupted", peak, flush=True)
        raise
    print("finished", flush=True)
""")

RASTER_BYTES = 20000 * 20000 * 4


def test_sigint_early_in_a_large_export_stops_the_raster_clearing():
    out, err, returncode = interrupt_child([LARGE_PAGE_CHILD], after=0.05)
    word, peak = out.split()
    assert word == "interrupted", err
    # Uninterruptible clearing would have touched the whole raster first.
    assert int(peak) < RASTER_BYTES * 3 // 4, (peak, err)
    assert returncode == -signal.SIGINT
