"""The density of many points held in a Dask array, past what one process
holds: each chunk is made and counted with hist2d in the workers, only the
counts travel, and their sum is drawn once as a colormapped image. Writes
dask_density.png (200 dpi), .svg and .pdf.

Runs on a local cluster of worker processes, or on the cluster whose
scheduler is named by --scheduler or DASK_SCHEDULER_ADDRESS (its workers
need _corvanth_core, numpy and dask). Without --points it counts 2 million
points (the demo); the README's scale-out section runs it with 2e8:

    python examples/dask_density.py OUT_DIR [--points 2e8] [--chunk N]
        [--workers 2] [--scheduler tcp://host:8786]
"""

import argparse
import contextlib
import os
import sys
import time

import numpy as np

import _corvanth_core as cc
from _export import write_all

NX, NY = 800, 600
BOX = (-4.0, 4.0, -2.0, 2.0)  # xlo, xhi, ylo, yhi
PAGE_W, PAGE_H = 600.0, 445.0
PLOT = (50.0, 40.0, 500.0, 375.0)  # x, y, w, h in points: the grid's 4:3
BLACK = (0, 0, 0, 255)


def band(rng, n, **chunks):
    """x and y of n points of a noisy band along a sine, from a numpy or a
    Dask random generator (chunks: the Dask array's chunking)."""
    xs = 1.4 * rng.standard_normal(n, **chunks)
    return xs, 0.9 * np.sin(1.6 * xs) + 0.3 * rng.standard_normal(n, **chunks)


def make_points(n, chunk, seed=0):
    """The band's n points as two Dask arrays of `chunk`-point chunks, made
    chunk by chunk where they are computed."""
    import dask.array as da

    return band(da.random.default_rng(seed), n, chunks=chunk)


def chunk_counts(x, y, nx, ny, box):
    """One chunk's counts as a 1 x ny x nx block (rows of y bins)."""
    return np.asarray(cc.hist2d(x, y, nx, ny, *box)).reshape(1, ny, nx)


def count_grid(xs, ys, nx=NX, ny=NY, box=BOX):
    """The ny x nx counts of the points (xs[i], ys[i]) in the box: each chunk
    counted where it lives, the counts summed in the workers (a tree of
    additions), the one grid returned."""
    import dask.array as da

    chunks = ((1,) * xs.numblocks[0], (ny,), (nx,))
    grids = da.map_blocks(chunk_counts, xs, ys, nx, ny, box, new_axis=[1, 2], chunks=chunks,
                          dtype=np.float64)
    return grids.sum(axis=0).compute()


def count_here(n, chunk, seed=0):
    """Without Dask (it has no build for every interpreter): the same band,
    made and counted chunk by chunk in this process."""
    rng = np.random.default_rng(seed)
    counts = np.zeros((NY, NX))
    for start in range(0, n, chunk):
        x, y = band(rng, min(chunk, n - start))
        counts += chunk_counts(x, y, NX, NY, BOX)[0]
    return counts


def draw(counts, title):
    """The counts as an image, brightness on a log scale, framed, with ticks."""
    scene = cc.Scene(PAGE_W, PAGE_H)
    scene.add_path([(0, 0), (PAGE_W, 0), (PAGE_W, PAGE_H), (0, PAGE_H)],
                   fill_color=(255, 255, 255, 255), close=True)
    x, y, w, h = PLOT
    shade = np.log10(1.0 + counts)
    table = cc.colormap_table("inferno")
    if table is None:
        raise ValueError("no colormap 'inferno'")
    lut = cc.colormap_rgba_lut(table, 1.0)
    ny, nx = counts.shape
    # Row 0 is the lowest y: the image's first row goes at the bottom.
    scene.add_colormapped_image(shade.ravel(), nx, ny, 0.0, float(shade.max()) or 1.0, lut,
                                False, x, y, w, h)
    scene.add_path([(x, y), (x + w, y), (x + w, y + h), (x, y + h)], stroke_color=BLACK,
                   close=True, join="miter")
    xlo, xhi, ylo, yhi = BOX
    for value, label in cc.nice_ticks(xlo, xhi, 8):
        tx = x + (value - xlo) / (xhi - xlo) * w
        scene.add_path([(tx, y + h), (tx, y + h + 4)], stroke_color=BLACK)
        scene.add_text(tx - scene.measure_text(label, 9.0) / 2, y + h + 15, label, 9.0)
    for value, label in cc.nice_ticks(ylo, yhi, 6):
        ty = y + h - (value - ylo) / (yhi - ylo) * h
        scene.add_path([(x - 4, ty), (x, ty)], stroke_color=BLACK)
        scene.add_text(x - 7 - scene.measure_text(label, 9.0), ty + 3, label, 9.0)
    scene.add_text(x, y - 12, title, 11.0)
    return scene


@contextlib.contextmanager
def connect(scheduler, workers):
    """A client of the named scheduler, or of a local cluster of `workers`
    worker processes that lives as long as the client. Where distributed is
    not installed (it has no build for every interpreter), and no scheduler
    is named, None: Dask then counts on threads of this process."""
    try:
        from distributed import Client, LocalCluster
    except ImportError:
        if scheduler:
            raise
        yield None
        return
    if scheduler:
        with Client(scheduler) as client:
            yield client
        return
    with LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                      dashboard_address=None) as cluster, Client(cluster) as client:
        yield client


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("out", nargs="?", default="out")
    parser.add_argument("--points", type=float, default=2e6)
    parser.add_argument("--chunk", type=float, help="points per chunk (default: 1e7, and at "
                        "least 8 chunks)")
    parser.add_argument("--workers", type=int, default=2, help="of the local cluster")
    parser.add_argument("--scheduler", default=os.environ.get("DASK_SCHEDULER_ADDRESS"))
    args = parser.parse_args(argv)
    n = int(args.points)
    chunk = int(args.chunk) if args.chunk else min(10_000_000, max(1, -(-n // 8)))

    try:
        import dask.array  # noqa: F401
    except ImportError:
        if args.scheduler:
            raise
        start = time.perf_counter()
        counts = count_here(n, chunk)
        seconds = time.perf_counter() - start
        where = "in this process (Dask is not installed)"
    else:
        with connect(args.scheduler, args.workers) as client:
            where = (f"on {len(client.scheduler_info()['workers'])} workers" if client
                     else "on threads (distributed is not installed)")
            start = time.perf_counter()
            counts = count_grid(*make_points(n, chunk))
            seconds = time.perf_counter() - start
    blocks = -(-n // chunk)
    chunks = f"{blocks} chunk{'s' if blocks > 1 else ''}"
    print(f"  counted {n:,} points in {chunks} {where} in {seconds:.2f} s "
          f"({int(counts.sum()):,} inside the box)", flush=True)
    title = f"{n:,} points, counted in {chunks} {where.split(' (')[0]}"
    write_all(draw(counts, title), args.out, "dask_density")


if __name__ == "__main__":
    main(sys.argv[1:])
