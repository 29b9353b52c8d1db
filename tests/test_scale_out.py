"""Past one process: hist2d counted chunk by chunk in the worker processes of
a Dask cluster and summed gives the counts of one hist2d over all the data
(examples/dask_density.py, the README's scale-out section)."""

import pathlib
import runpy
import sys
import types

import numpy as np
import pytest

import _corvanth_core as cc

dask = pytest.importorskip("dask")
distributed = pytest.importorskip("distributed")

EXAMPLES = pathlib.Path(__file__).resolve().parent.parent / "examples"


@pytest.fixture(scope="module")
def example():
    sys.path.insert(0, str(EXAMPLES))
    try:
        # Run as a file, not imported: the workers get its functions by value.
        names = runpy.run_path(str(EXAMPLES / "dask_density.py"), run_name="dask_density")
    finally:
        sys.path.remove(str(EXAMPLES))
    return types.SimpleNamespace(**names)


@pytest.fixture(scope="module")
def client():
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  dashboard_address=None) as cluster:
        with distributed.Client(cluster) as client:
            yield client


@pytest.mark.parametrize(
    "n, chunk, nx, ny, box",
    [
        # Chunks of unequal length (the last is short), the example's grid.
        (250_003, 40_000, 800, 600, (-4.0, 4.0, -2.0, 2.0)),
        # A box that cuts through the band, so many points are left out, and
        # bins narrow enough that neighbouring chunks share few of them.
        (120_000, 7_000, 97, 31, (-1.0, 2.5, -0.5, 0.75)),
    ],
)
def test_counts_summed_over_workers_equal_one_hist2d(example, client, n, chunk, nx, ny, box):
    xs, ys = example.make_points(n, chunk, seed=n)
    assert xs.numblocks[0] > 2
    with distributed.get_task_stream(client) as stream:
        counts = example.count_grid(xs, ys, nx, ny, box)
    # The chunks were made and counted in the workers (Dask fuses each
    # chunk's making, counting and first addition into one task).
    assert len(stream.data) >= xs.numblocks[0]
    assert {task["worker"] for task in stream.data} <= set(client.scheduler_info()["workers"])
    # The same points, whole in this process.
    x, y = dask.compute(xs, ys)
    expected = np.array(cc.hist2d(x, y, nx, ny, *box)).reshape(ny, nx)
    assert counts.shape == (ny, nx)
    assert np.array_equal(counts, expected)
    # Independently of hist2d: the points inside the closed box.
    inside = (box[0] <= x) & (x <= box[1]) & (box[2] <= y) & (y <= box[3])
    assert counts.sum() == inside.sum() > 0
