"""Wall-clock timing shared by the benchmarks."""

import time


def best_of(run, repeat=3):
    """The shortest of `repeat` runs of run(), in seconds, and the last result."""
    best = float("inf")
    result = None
    for _ in range(repeat):
        start = time.perf_counter()
        result = run()
        best = min(best, time.perf_counter() - start)
    return best, result
