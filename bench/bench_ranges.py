"""data_range, positive_range and paired_range against numpy at 1e6, 1e7 and
5e7 values. Both sides start from the same float64 arrays; ours reads each
value once into memory of its own. The peers: the plain nanmin + nanmax
(which would count the infinities, so they do less than we do), and for
data_range also nanmin and nanmax over the finite values (the same answer,
which numpy needs a finiteness mask for)."""


import numpy as np

import _corvanth_core as cc
import results

SIZES = [1_000_000, 10_000_000, 50_000_000]
QUICK_SIZES = [100_000, 1_000_000]
REPEATS = 5


def numpy_range(values):
    finite = values[np.isfinite(values)]
    return float(np.nanmin(finite)), float(np.nanmax(finite))


def main():
    rng = np.random.default_rng(1)
    for n in QUICK_SIZES if results.QUICK else SIZES:
        values = rng.normal(size=n) * 100.0
        values[rng.integers(0, n, n // 100)] = np.nan
        values[rng.integers(0, n, n // 1000)] = np.inf
        ys = rng.normal(size=n)
        assert cc.data_range(values) == numpy_range(values)
        case = f"{n:,} values"
        results.compare("data_range", case, lambda: cc.data_range(values),
                        {"numpy nanmin + nanmax": lambda: (np.nanmin(values), np.nanmax(values)),
                         "numpy over the finite values": lambda: numpy_range(values)},
                        size=n, repeat=REPEATS)
        results.compare("positive_range", case, lambda: cc.positive_range(values),
                        {"numpy nanmin + nanmax": lambda: (np.nanmin(values), np.nanmax(values))},
                        size=n, repeat=REPEATS)
        results.compare("paired_range", case, lambda: cc.paired_range(values, ys),
                        {"numpy nanmin + nanmax of both":
                         lambda: (np.nanmin(values), np.nanmax(values), np.nanmin(ys),
                                  np.nanmax(ys))},
                        size=n, repeat=REPEATS)
        del values, ys


if __name__ == "__main__":
    main()
