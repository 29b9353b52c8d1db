"""Wall-clock timing shared by the benchmarks."""

import time


def best_of(run, repeat=3):
    """The shortest of `repeat` runs of run(), in seconds, and the last result.

    The previous run's result is dropped before the clock starts: freeing a
    result of a million Python objects costs as much as building it, and
    that cost belongs to no run of the call being measured."""
    best = float("inf")
    result = None
    for _ in range(repeat):
        result = None
        start = time.perf_counter()
        result = run()
        best = min(best, time.perf_counter() - start)
    return best, result
