"""data_range and paired_range of 10,000,000 values against numpy. Both
sides start from the same float64 arrays; ours reads each value once into
memory of its own. The peers: numpy's nanmin and nanmax over the finite
values (the same answer, which numpy needs a finiteness mask for), and the
plain nanmin + nanmax (which would count the infinities). Prints the best
of a few runs and the ratios."""


import numpy as np

import _corvanth_core as cc
from timing import best_of

N = 10_000_000
REPEATS = 5


def numpy_range(values):
    finite = values[np.isfinite(values)]
    return float(np.nanmin(finite)), float(np.nanmax(finite))


def report(name, ours, peers):
    t_ours, _ = best_of(ours, REPEATS)
    parts = []
    for peer_name, peer in peers:
        t_peer, _ = best_of(peer, REPEATS)
        parts.append(f"{peer_name} {t_peer * 1e3:.1f} ms ({t_peer / t_ours:.2f}x)")
    print(f"{name}: ours {t_ours * 1e3:.1f} ms; " + "; ".join(parts), flush=True)


def main():
    rng = np.random.default_rng(1)
    values = rng.normal(size=N) * 100.0
    values[rng.integers(0, N, N // 100)] = np.nan
    values[rng.integers(0, N, N // 1000)] = np.inf
    ys = rng.normal(size=N)

    assert cc.data_range(values) == numpy_range(values)
    report("data_range 10M", lambda: cc.data_range(values),
           [("numpy finite nanmin/nanmax", lambda: numpy_range(values)),
            ("numpy nanmin + nanmax", lambda: (np.nanmin(values), np.nanmax(values)))])
    report("paired_range 10M", lambda: cc.paired_range(values, ys),
           [("numpy nanmin + nanmax of both",
             lambda: (np.nanmin(values), np.nanmax(values), np.nanmin(ys), np.nanmax(ys)))])


if __name__ == "__main__":
    main()
