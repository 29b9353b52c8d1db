"""Past one process: the time from points in a Dask array to a PNG of their
density, on a local cluster of two worker processes, against datashader
counting the same points as a Dask dataframe on the same cluster.

Ours is the scale-out example (examples/dask_density.py): each chunk made
and counted with hist2d in the workers, the counts summed, the image drawn
with add_colormapped_image and encoded by to_png. Datashader's is
Canvas.points on the same Dask arrays as an xarray Dataset (its Dask path;
a Dask dataframe would need pyarrow, whose allocator breaks
ThreadSanitizer runs in the same environment), then shade (log) and a PNG
of the same size. Both times include making the points, which happens in the workers.
CORVANTH_SCALE_OUT_POINTS sets the number of points (default 2e7, 2e6
with --quick); the example's own run with 2e8 is in the README."""

import io
import os
import pathlib
import sys
import time

import numpy as np

import results

here = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(here.parent / "examples"))

REPEATS = 2


def ours(example, n, chunk):
    xs, ys = example.make_points(n, chunk)
    counts = example.count_grid(xs, ys)
    # 96 dpi: the page at about the pixel size of the peer's image.
    return example.draw(counts, f"{n:,} points").to_png(dpi=96.0)


def datashader_image(ds, xr, example, n, chunk):
    import datashader.transfer_functions as tf

    xs, ys = example.make_points(n, chunk)
    frame = xr.Dataset({"x": (("n",), xs), "y": (("n",), ys)})
    xlo, xhi, ylo, yhi = example.BOX
    canvas = ds.Canvas(plot_width=example.NX, plot_height=example.NY, x_range=(xlo, xhi),
                       y_range=(ylo, yhi))
    counts = canvas.points(frame, "x", "y", agg=ds.count())
    image = tf.shade(counts, cmap=["black", "purple", "orange", "yellow"], how="log")
    out = io.BytesIO()
    image.to_pil().save(out, format="PNG")
    return out.getvalue()


def best(run):
    times = []
    for _ in range(REPEATS):
        start = time.perf_counter()
        run()
        times.append(time.perf_counter() - start)
    return min(times)


def main():
    try:
        import datashader as ds
        import xarray as xr
        from distributed import Client, LocalCluster
    except ImportError as missing:
        print(f"scale out: {missing.name} is not installed (make bench installs it)")
        return
    import dask_density as example

    default = "2e6" if results.QUICK else "2e7"
    n = int(float(os.environ.get("CORVANTH_SCALE_OUT_POINTS", default)))
    chunk = min(10_000_000, max(1, -(-n // 8)))
    with LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                      dashboard_address=None) as cluster, Client(cluster):
        # The first runs import the module in the workers and compile
        # datashader's numba kernels.
        ours(example, 100_000, 50_000)
        datashader_image(ds, xr, example, 100_000, 50_000)
        t_ours = best(lambda: ours(example, n, chunk))
        t_peer = best(lambda: datashader_image(ds, xr, example, n, chunk))
    case = f"{n:,} points, 2 worker processes"
    print(f"scale out, points to PNG, {case}: ours {t_ours:.2f} s; datashader + Dask "
          f"{t_peer:.2f} s ({t_peer / t_ours:.2f}x)", flush=True)
    results.record("scale out: points in Dask to a PNG", case, t_ours,
                   {"datashader + Dask": t_peer})


if __name__ == "__main__":
    main()
