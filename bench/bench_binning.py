"""Binning and density at 1e6, 1e7 and 5e7 values, and contour lines.

Binning against the dedicated binning libraries: fast-histogram (one
thread), boost-histogram (threads = cores) and datashader (numba, parallel)
on standard normal points, numpy for the 1-D histogram and hexbin (computed
with numpy: no peer has this hexagon rule); density against scipy, contour
lines against contourpy.

Prints each call's best time and the ratio peer time / our time (above 1
means _corvanth_core is faster), and records them for the page; the
binning ends with a table against the fastest peer of each case, with the
share of our time that building the result list takes (a call on one point
over the same bins). Our times include converting the arguments and
building the Python result; a peer's include making its result array."""

import os

import numpy as np

import _corvanth_core as cc
import results
from timing import best_of

SIZES = [1_000_000, 10_000_000, 50_000_000]
QUICK_SIZES = [100_000, 1_000_000]
REPEATS = 3
SQRT3 = np.sqrt(3.0)
BOX = (-4.0, 4.0, -4.0, 4.0)
GRIDS = [(200, 200), (800, 600), (2000, 2000)]
HEX_GRIDSIZES = [50, 200]
CORES = os.cpu_count() or 1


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


def binning_peers():
    """The installed peers: name -> module (make bench installs them all)."""
    peers = {}
    for name in ("fast_histogram", "boost_histogram", "datashader"):
        try:
            peers[name] = __import__(name)
        except ImportError:
            print(f"binning: {name} is not installed (make bench installs it)")
    return peers


def histogram_peers(peers, xs):
    lo, hi = BOX[:2]
    found = {"numpy.histogram": lambda: np.histogram(xs, 100, range=(lo, hi))}
    if "fast_histogram" in peers:
        fh = peers["fast_histogram"]
        found["fast-histogram"] = lambda: fh.histogram1d(xs, 100, (lo, hi))
    if "boost_histogram" in peers:
        bh = peers["boost_histogram"]
        found["boost-histogram"] = lambda: bh.Histogram(bh.axis.Regular(100, lo, hi)).fill(
            xs, threads=CORES).values()
    return found


def hist2d_peers(peers, xs, ys, frame, nx, ny):
    xlo, xhi, ylo, yhi = BOX
    found = {}
    if "fast_histogram" in peers:
        fh = peers["fast_histogram"]
        found["fast-histogram"] = lambda: fh.histogram2d(xs, ys, (nx, ny), ((xlo, xhi), (ylo, yhi)))
    if "boost_histogram" in peers:
        bh = peers["boost_histogram"]
        found["boost-histogram"] = lambda: bh.Histogram(
            bh.axis.Regular(nx, xlo, xhi), bh.axis.Regular(ny, ylo, yhi)).fill(
            xs, ys, threads=CORES).values()
    if "datashader" in peers and frame is not None:
        ds = peers["datashader"]
        canvas = ds.Canvas(plot_width=nx, plot_height=ny, x_range=(xlo, xhi), y_range=(ylo, yhi))
        count = lambda: canvas.points(frame, "x", "y", agg=ds.count())
        count()  # numba compiles on the first call
        found["datashader"] = count
    return found


def list_share(make_one_point):
    """The time of the call on one point: building the result list (and
    clearing the bins), which no number of points changes."""
    return best_of(make_one_point, REPEATS)[0]


SUMMARY = []


def compare_binning(group, case, ours, peers, n, one_point):
    t_ours, times = results.compare(group, case, ours, peers, size=n, repeat=REPEATS)
    SUMMARY.append((group, case, t_ours, times, list_share(one_point) / t_ours))


def print_summary():
    print("\nbinning against the fastest peer (ratio = peer time / ours; above 1: ours faster)")
    print(f"{'call':<26} {'points':>12} {'fastest peer':>17} {'peer ms':>9} {'ours ms':>9} "
          f"{'ratio':>6} {'list share':>10}")
    for group, case, t_ours, times, share in SUMMARY:
        name = min(times, key=times.get)
        print(f"{group:<26} {case.split()[0]:>12} {name:>17} {times[name] * 1e3:9.2f} "
              f"{t_ours * 1e3:9.2f} {times[name] / t_ours:6.2f} {share:10.0%}")


def binning(rng):
    peers = binning_peers()
    pandas = None
    if "datashader" in peers:
        import pandas
    one = np.zeros(1)
    xlo, xhi, ylo, yhi = BOX
    for n in QUICK_SIZES if results.QUICK else SIZES:
        xs, ys = rng.standard_normal(n), rng.standard_normal(n)
        frame = pandas.DataFrame({"x": xs, "y": ys}) if pandas is not None else None
        case = f"{n:,} values"
        compare_binning("histogram, 100 bins", case,
                        lambda: cc.histogram(xs, 100, range=(xlo, xhi)), histogram_peers(peers, xs),
                        n, lambda: cc.histogram(one, 100, range=(xlo, xhi)))
        for nx, ny in GRIDS:
            compare_binning(f"hist2d, {nx} x {ny} bins", case,
                            lambda: cc.hist2d(xs, ys, nx, ny, *BOX),
                            hist2d_peers(peers, xs, ys, frame, nx, ny), n,
                            lambda: cc.hist2d(one, one, nx, ny, *BOX))
        ours = np.array([c[2] for c in cc.hexbin(xs[:1000], ys[:1000], 50, *BOX)[0]])
        assert (ours == numpy_hexbin(xs[:1000], ys[:1000], 50, xlo, xhi)).all()
        for gridsize in HEX_GRIDSIZES:
            compare_binning(f"hexbin, gridsize {gridsize}", case,
                            lambda: cc.hexbin(xs, ys, gridsize, *BOX),
                            {"numpy, the same counts":
                             lambda: numpy_hexbin(xs, ys, gridsize, xlo, xhi)}, n,
                            lambda: cc.hexbin(one, one, gridsize, *BOX))
        del xs, ys, frame
    print_summary()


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
