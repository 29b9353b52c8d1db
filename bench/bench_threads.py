"""Scaling with threads: figures per second when 1, 2 and 4 threads each build
(and export) their own typical figure, on the GIL interpreter running this
script and on free-threaded CPython 3.13 (build/py313t, made by
`make test-free-threaded`), in one run.

The figure: a 640 x 480 pt page with an axes group holding a 20,000-point
line and 2,000 markers, a 128 x 128 colormapped heatmap, a frame, sixteen
tick labels placed with measure_text, a plain title and a math label. Three
kinds of work per figure: building the scene alone, building it and
exporting a PNG at 100 dpi, building it and exporting a PDF.

Each measurement runs every thread for a fixed time and divides the figures
finished by the wall time. Building is mostly Python calls and text shaping,
so it can only scale where there is no GIL; an export already spreads its
raster bands over every processor, so more threads can at best keep its
rate. Targets on a two-processor machine: building alone at least 1.7x
faster with 2 threads than with 1 on 3.13t; no export rate at 4 threads
below its 1-thread rate on either interpreter.

    bench_threads.py            (both interpreters, the table)
    bench_threads.py --child    (one interpreter, JSON; used by the above)
"""

import json
import os
import pathlib
import subprocess
import sys
import threading
import time

import numpy as np

import _corvanth_core as cc

SECONDS = float(os.environ.get("CORVANTH_BENCH_SECONDS", "3"))
THREAD_COUNTS = (1, 2, 4)
KINDS = ("build", "build + PNG", "build + PDF")
PAGE_W, PAGE_H, DPI = 640.0, 480.0, 100.0
AXES = (60.0, 40.0, 360.0, 380.0)
PANEL = (450.0, 40.0, 160.0, 160.0)
ROOT = pathlib.Path(__file__).resolve().parent.parent


def figure_data():
    rng = np.random.default_rng(1)
    y = np.cumsum(rng.standard_normal(20_000))
    x = np.arange(y.size, dtype=float)
    mx, my = rng.random(2_000), rng.random(2_000)
    u, v = np.meshgrid(np.linspace(0, 6, 128), np.linspace(0, 6, 128))
    field = (np.sin(u) * np.cos(v)).ravel()
    lut = cc.colormap_rgba_lut(cc.colormap_table("viridis"), 1.0)
    return x, y, mx, my, field, lut


def build_figure(x, y, mx, my, field, lut):
    lx, ly, lw, lh = AXES
    ax, bx = lw / (x[-1] - x[0]), lx - lw / (x[-1] - x[0]) * x[0]
    ay = -lh / (y.max() - y.min())
    by = ly + lh - ay * y.min()
    scene = cc.Scene(PAGE_W, PAGE_H)
    scene.begin_group(1, 0, 0, 1, 0, 0, clip=AXES)
    scene.add_line_xform(x, y, ax, bx, ay, by, (31, 119, 180, 255), 1.0)
    scene.add_markers_xform(mx, my, lw, lx, -lh, ly + lh, "o", 3.0, (214, 39, 40, 160))
    scene.end_group()
    scene.add_path([(lx, ly), (lx + lw, ly), (lx + lw, ly + lh), (lx, ly + lh)],
                   stroke_color=(0, 0, 0, 255), stroke_width=0.8, close=True)
    for k in range(8):
        label = f"{x[0] + (x[-1] - x[0]) * k / 7:.0f}"
        scene.add_text(lx + lw * k / 7 - scene.measure_text(label, 8) / 2, ly + lh + 12, label, 8)
        label = f"{y.min() + (y.max() - y.min()) * k / 7:.1f}"
        scene.add_text(lx - 6 - scene.measure_text(label, 8), ly + lh - lh * k / 7 + 3, label, 8)
    scene.add_colormapped_image(field, 128, 128, -1.0, 1.0, lut, True, *PANEL)
    scene.add_text(lx, 24, "A random walk, a scatter and a field", 12, (0, 0, 0, 255), "body-bold")
    scene.add_math(PANEL[0], PANEL[1] + PANEL[3] + 24, r"$\sin u \cdot \cos v$", 10)
    return scene


WORK = {
    "build": lambda data: build_figure(*data),
    "build + PNG": lambda data: build_figure(*data).to_png(DPI),
    "build + PDF": lambda data: build_figure(*data).to_pdf(dpi=DPI),
}


def rate(kind, threads, data):
    """Figures per second of `threads` threads each doing `kind` repeatedly."""
    work = WORK[kind]
    counts = [0] * threads
    start = threading.Barrier(threads + 1)
    deadline = [0.0]

    def run(k):
        start.wait()
        while time.perf_counter() < deadline[0]:
            work(data)
            counts[k] += 1

    pool = [threading.Thread(target=run, args=(k,)) for k in range(threads)]
    for thread in pool:
        thread.start()
    began = time.perf_counter()
    deadline[0] = began + SECONDS
    start.wait()
    for thread in pool:
        thread.join()
    return sum(counts) / (time.perf_counter() - began)


def child():
    data = figure_data()
    for kind in KINDS:  # the font caches and the worker pool, filled once
        WORK[kind](data)
    rates = {kind: {n: rate(kind, n, data) for n in THREAD_COUNTS} for kind in KINDS}
    gil = sys._is_gil_enabled() if hasattr(sys, "_is_gil_enabled") else True
    name = f"{sys.version_info[0]}.{sys.version_info[1]}{'t' if not gil else ''}"
    print(json.dumps({"name": f"{name} ({'GIL' if gil else 'no GIL'})", "rates": rates}))


def interpreters():
    """(python, module folder) of the GIL interpreter running this script and
    of the free-threaded 3.13 when it has been built."""
    found = [(sys.executable, os.environ.get("PYTHONPATH", ""))]
    free = ROOT / "build/py313t"
    if (free / "venv/bin/python").exists() and (free / "site").is_dir():
        found.append((str(free / "venv/bin/python"), str(free / "site")))
    else:
        print("(no free-threaded 3.13 in build/py313t: run `make test-free-threaded` first)")
    return found


def main():
    print(f"figures per second, {SECONDS:.1f} s per measurement (speed-up over 1 thread); "
          f"{os.cpu_count()} processors, load average {os.getloadavg()[0]:.1f} at the start")
    results = []
    for python, site in interpreters():
        env = dict(os.environ, PYTHONPATH=site)
        env.pop("PYTHON_GIL", None)
        out = subprocess.run([python, __file__, "--child"], env=env, capture_output=True, text=True,
                             check=True).stdout
        results.append(json.loads(out.splitlines()[-1]))
    header = f"{'interpreter':<16}{'work':<14}" + "".join(
        f"{f'{n} thread' + ('s' if n > 1 else ''):>13}    " for n in THREAD_COUNTS)
    print(header)
    verdicts = []
    for result in results:
        for kind in KINDS:
            rates = {int(n): r for n, r in result["rates"][kind].items()}
            cells = "".join(f"{rates[n]:6.1f} ({rates[n] / rates[1]:3.1f}x)   " for n in THREAD_COUNTS)
            print(f"{result['name']:<16}{kind:<14}{cells}")
            if kind == "build" and "no GIL" in result["name"]:
                verdicts.append(("building, 2 threads, no GIL >= 1.7x", rates[2] / rates[1] >= 1.7))
            if kind != "build":
                verdicts.append((f"{kind}, 4 threads, {result['name']} >= 1 thread",
                                 rates[4] >= rates[1]))
    print(f"load average {os.getloadavg()[0]:.1f} at the end")
    for text, met in verdicts:
        print(f"  {'met   ' if met else 'MISSED'} {text}")


if __name__ == "__main__":
    child() if sys.argv[1:] == ["--child"] else main()
