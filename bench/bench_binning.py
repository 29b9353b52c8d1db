"""Binning, density and contour lines against numpy, scipy and contourpy.

Prints each call's best time and the ratio peer time / our time (above 1
means _corvanth_core is faster). Our times include converting the arguments
and building the Python result."""


import numpy as np

import _corvanth_core as cc
from timing import best_of

REPEATS = 5


def report(name, ours, peer_name, peer):
    (t_ours, _), (t_peer, _) = best_of(ours, REPEATS), best_of(peer, REPEATS)
    print(f"{name:<44} ours {t_ours * 1e3:8.2f} ms   {peer_name} {t_peer * 1e3:8.2f} ms"
          f"   ratio {t_peer / t_ours:6.2f}x", flush=True)


def main():
    rng = np.random.default_rng(0)

    values = rng.standard_normal(10_000_000)
    report("histogram 10,000,000 values, 100 bins",
           lambda: cc.histogram(values, 100), "numpy.histogram",
           lambda: np.histogram(values, 100))

    xs, ys = rng.standard_normal(1_000_000), rng.standard_normal(1_000_000)
    report("hist2d 1,000,000 points, 200 x 200",
           lambda: cc.hist2d(xs, ys, 200, 200, -4.0, 4.0, -4.0, 4.0), "numpy.histogram2d",
           lambda: np.histogram2d(xs, ys, 200, range=[[-4.0, 4.0], [-4.0, 4.0]]))

    try:
        from scipy.stats import gaussian_kde
    except ImportError:
        print("gaussian_kde: scipy is not installed (make bench installs it)")
    else:
        samples = rng.standard_normal(10_000)
        grid = np.linspace(-4.0, 4.0, 1_000)
        report("gaussian_kde 10,000 samples, 1,000 points",
               lambda: cc.gaussian_kde(samples, grid, 0.0), "scipy.stats.gaussian_kde",
               lambda: gaussian_kde(samples)(grid))

    try:
        import contourpy
    except ImportError:
        print("contour_lines: contourpy is not installed (make bench installs it)")
    else:
        levels = list(np.linspace(-0.9, 0.9, 10))
        noise_rng = np.random.default_rng(0)

        def field(n, noise):
            x, y = np.meshgrid(np.linspace(-3.0, 3.0, n), np.linspace(-3.0, 3.0, n))
            z = np.sin(2.0 * x) * np.cos(1.5 * y) + 0.3 * np.exp(-(x * x + y * y))
            return z + noise * noise_rng.standard_normal((n, n)) if noise else z

        def contour_peer(z):
            gen = contourpy.contour_generator(z=z)
            return [gen.lines(level) for level in levels]

        for name, noise in (("smooth", 0.0), ("noisy", 0.05)):
            z = field(1000, noise)
            flat = z.ravel()
            report(f"contour_lines 1000 x 1000 {name}, 10 levels",
                   lambda: cc.contour_lines(flat, 1000, 1000, levels), "contourpy",
                   lambda: contour_peer(z))

        # The cost per output point of a noisy field (about half a million
        # points at 1000 x 1000) should not grow with the grid.
        for n in (250, 500, 1000, 2000):
            flat = field(n, 0.05).ravel()
            t, lines = best_of(lambda: cc.contour_lines(flat, n, n, levels), REPEATS)
            points = sum(len(line[2]) for line in lines)
            print(f"contour_lines {n} x {n} noisy: {points:,} points, "
                  f"{t * 1e9 / points:6.0f} ns/point", flush=True)

if __name__ == "__main__":
    main()
