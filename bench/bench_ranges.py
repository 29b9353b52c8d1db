"""data_range of 10,000,000 values against numpy's nanmin/nanmax over the
finite values. Both sides start from the same float64 array; ours includes
the argument copy. Prints the best of a few runs and the ratio."""


import numpy as np

import _corvanth_core as cc
from timing import best_of

N = 10_000_000
REPEATS = 5


def numpy_range(values):
    finite = values[np.isfinite(values)]
    return float(np.nanmin(finite)), float(np.nanmax(finite))


def main():
    rng = np.random.default_rng(1)
    values = rng.normal(size=N) * 100.0
    values[rng.integers(0, N, N // 100)] = np.nan
    values[rng.integers(0, N, N // 1000)] = np.inf

    ours, got = best_of(lambda: cc.data_range(values), REPEATS)
    peer, want = best_of(lambda: numpy_range(values), REPEATS)
    assert got == want, (got, want)
    print(f"data_range 10M: ours {ours * 1e3:.1f} ms, numpy {peer * 1e3:.1f} ms, "
          f"speed-up {peer / ours:.2f}x")


if __name__ == "__main__":
    main()
