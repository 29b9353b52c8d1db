"""Binning and density at 1e6, 1e7 and 5e7 values, and contour lines, against
numpy, scipy and contourpy.

Prints each call's best time and the ratio peer time / our time (above 1
means _corvanth_core is faster), and records them for the page. Our times
include converting the arguments and building the Python result."""


import numpy as np

import _corvanth_core as cc
import results
from timing import best_of

SIZES = [1_000_000, 10_000_000, 50_000_000]
QUICK_SIZES = [100_000, 1_000_000]
REPEATS = 5
SQRT3 = np.sqrt(3.0)


def numpy_hexbin(xs, ys, gridsize, lo, hi):
    """The same counts as hexbin (two lattices, nearest centre), with numpy."""
    nx = gridsize
    ny = max(1, int(np.floor(nx / SQRT3)))
    e = (hi - lo) * 1e-9
    xmin, ymin = lo - e, lo
    sx, sy = (hi + e - xmin) / nx, (hi - lo) / ny
    u, v = (xs - xmin) / sx, (ys - ymin) / sy
    ja, ka = np.round(u), np.round(v)
    jb, kb = np.floor(u), np.floor(v)
    da = (u - ja) ** 2 + 3.0 * (v - ka) ** 2
    db = (u - jb - 0.5) ** 2 + 3.0 * (v - kb - 0.5) ** 2
    a = da <= db
    in_a = a & (ja >= 0) & (ja <= nx) & (ka >= 0) & (ka <= ny)
    in_b = ~a & (jb >= 0) & (jb < nx) & (kb >= 0) & (kb < ny)
    a_cells = (nx + 1) * (ny + 1)
    index = np.concatenate([(ka[in_a] * (nx + 1) + ja[in_a]).astype(np.int64),
                            a_cells + (kb[in_b] * nx + jb[in_b]).astype(np.int64)])
    return np.bincount(index, minlength=a_cells + nx * ny)


def binning(rng):
    for n in QUICK_SIZES if results.QUICK else SIZES:
        xs, ys = rng.standard_normal(n), rng.standard_normal(n)
        case = f"{n:,} values"
        # numpy's 2-D histogram takes seconds per call at the largest size.
        peer_repeat = 2 if n > 10_000_000 else REPEATS
        results.compare("histogram, 100 bins", case, lambda: cc.histogram(xs, 100),
                        {"numpy.histogram": lambda: np.histogram(xs, 100)}, size=n,
                        repeat=REPEATS)
        results.compare("hist2d, 200 x 200 bins", case,
                        lambda: cc.hist2d(xs, ys, 200, 200, -4.0, 4.0, -4.0, 4.0),
                        {"numpy.histogram2d": lambda: np.histogram2d(
                            xs, ys, 200, range=[[-4.0, 4.0], [-4.0, 4.0]])},
                        size=n, repeat=REPEATS, peer_repeat=peer_repeat)
        ours = np.array([c[2] for c in cc.hexbin(xs[:1000], ys[:1000], 50, -4, 4, -4, 4)[0]])
        assert (ours == numpy_hexbin(xs[:1000], ys[:1000], 50, -4.0, 4.0)).all()
        results.compare("hexbin, gridsize 50", case,
                        lambda: cc.hexbin(xs, ys, 50, -4.0, 4.0, -4.0, 4.0),
                        {"numpy, the same counts": lambda: numpy_hexbin(xs, ys, 50, -4.0, 4.0)},
                        size=n, repeat=REPEATS, peer_repeat=peer_repeat)
        del xs, ys


def density(rng):
    try:
        from scipy.stats import gaussian_kde
    except ImportError:
        print("gaussian_kde: scipy is not installed (make bench installs it)")
        return
    grid = np.linspace(-4.0, 4.0, 1_000)
    sizes = [1_000, 10_000] if results.QUICK else [1_000, 10_000, 100_000, 1_000_000]
    for n in sizes:
        samples = rng.standard_normal(n)
        results.compare("gaussian_kde, 1,000 grid points", f"{n:,} samples",
                        lambda: cc.gaussian_kde(samples, grid, 0.0),
                        {"scipy.stats.gaussian_kde": lambda: gaussian_kde(samples)(grid)},
                        size=n, repeat=REPEATS if n < 1_000_000 else 2)


def contours():
    try:
        import contourpy
    except ImportError:
        print("contour_lines: contourpy is not installed (make bench installs it)")
        return
    levels = list(np.linspace(-0.9, 0.9, 10))
    noise_rng = np.random.default_rng(0)

    def field(n, noise):
        x, y = np.meshgrid(np.linspace(-3.0, 3.0, n), np.linspace(-3.0, 3.0, n))
        z = np.sin(2.0 * x) * np.cos(1.5 * y) + 0.3 * np.exp(-(x * x + y * y))
        return z + noise * noise_rng.standard_normal((n, n)) if noise else z

    def contour_peer(z):
        gen = contourpy.contour_generator(z=z)
        return [gen.lines(level) for level in levels]

    side = 300 if results.QUICK else 1000
    for name, noise in (("smooth", 0.0), ("noisy", 0.05)):
        z = field(side, noise)
        flat = z.ravel()
        results.compare("contour_lines, 10 levels", f"{side} x {side} {name}",
                        lambda: cc.contour_lines(flat, side, side, levels),
                        {"contourpy": lambda: contour_peer(z)}, repeat=REPEATS)

    # The cost per output point of a noisy field (about half a million
    # points at 1000 x 1000) should not grow with the grid.
    for n in (250, 500) if results.QUICK else (250, 500, 1000, 2000):
        flat = field(n, 0.05).ravel()
        t, lines = best_of(lambda: cc.contour_lines(flat, n, n, levels), REPEATS)
        points = sum(len(line[2]) for line in lines)
        print(f"contour_lines {n} x {n} noisy: {points:,} points, "
              f"{t * 1e9 / points:6.0f} ns/point", flush=True)


def main():
    rng = np.random.default_rng(0)
    binning(rng)
    density(rng)
    contours()


if __name__ == "__main__":
    main()
