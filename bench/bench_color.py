"""map_colors of 10,000,000 values against the numpy expression a user would
write instead (normalise, clip, index a LUT array, blank the non-finite).
Prints the best of a few runs of each and the ratio numpy / ours."""


import numpy as np

import _corvanth_core as cc
import results
from timing import best_of

N = 10_000_000
REPEATS = 3


def numpy_map(values, lut, vmin, vmax):
    missing = ~np.isfinite(values)
    t = (values - vmin) / (vmax - vmin)
    t[missing] = 0.0
    np.clip(t, 0.0, 1.0, out=t)
    index = (t * 255.0 + 0.5).astype(np.intp)
    rgba = lut[index]
    rgba[missing] = 0
    return rgba


def main():
    rng = np.random.default_rng(1)
    values = rng.normal(0.5, 0.3, N)
    values[::1000] = np.nan
    lut_bytes = cc.colormap_rgba_lut(cc.colormap_table("viridis"), 1.0)
    lut = np.frombuffer(lut_bytes, dtype=np.uint8).reshape(256, 4)

    ours, _ = best_of(lambda: cc.map_colors(values, lut_bytes, 0.0, 1.0, "linear"), REPEATS)
    peer, _ = best_of(lambda: numpy_map(values, lut, 0.0, 1.0), REPEATS)
    results.record("map_colors", f"{N:,} values, linear", ours, {"numpy": peer})
    print(f"map_colors {N:,} values, linear: ours {ours * 1e3:.0f} ms, "
          f"numpy {peer * 1e3:.0f} ms, ratio numpy/ours {peer / ours:.2f}")

    logs = np.abs(values) + 1e-3
    ours, _ = best_of(lambda: cc.map_colors(logs, lut_bytes, 1e-3, 2.0, "log"), REPEATS)
    peer, _ = best_of(lambda: numpy_map(np.log10(logs), lut, np.log10(1e-3), np.log10(2.0)), REPEATS)
    results.record("map_colors", f"{N:,} values, log", ours, {"numpy": peer})
    print(f"map_colors {N:,} values, log: ours {ours * 1e3:.0f} ms, "
          f"numpy {peer * 1e3:.0f} ms, ratio numpy/ours {peer / ours:.2f}")


if __name__ == "__main__":
    main()
