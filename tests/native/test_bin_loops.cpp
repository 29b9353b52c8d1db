// The binning rules' vector loops against the rules written plainly, one
// point at a time with the maths library's floor and round, on values that
// sit where vector code and shortcuts go wrong: bin edges, halves, signed
// zeros, the largest doubles, NaN and infinities. Both loops are checked
// (the baseline one and, where the processor has it, the AVX2 one), which
// the Python tests cannot choose between.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <variant>
#include <vector>

#include "bin_counting.hpp"
#include "hexbin.hpp"
#include "hist2d.hpp"
#include "histogram.hpp"

using namespace corvanth::data;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Values on and around the edges of a box [lo, hi] split into n bins, and
// everywhere else a rule can stumble.
std::vector<double> hostile_values(double lo, double hi, int n, std::size_t count,
                                   unsigned seed) {
    std::vector<double> special = {kNaN, kInf, -kInf, 1e308, -1e308, 5e-324, -5e-324, 0.0,
                                   -0.0, 4e9, -4e9, 2147483648.0, 1e19};
    for (int i = 0; i <= n; ++i) {
        const double edge = lo + (hi - lo) * i / n;
        special.push_back(edge);
        special.push_back(std::nextafter(edge, -kInf));
        special.push_back(std::nextafter(edge, kInf));
        // Half-way points: where round() must go away from zero.
        special.push_back(lo + (hi - lo) * (i + 0.5) / n);
    }
    std::mt19937_64 random(seed);
    std::normal_distribution<double> normal((lo + hi) / 2, (hi - lo) / 3);
    std::uniform_int_distribution<std::size_t> pick(0, special.size() - 1);
    std::vector<double> values(count);
    for (double& v : values) v = random() % 3 == 0 ? special[pick(random)] : normal(random);
    return values;
}

// Runs work() with the baseline loops and with the AVX2 ones (when there
// are any), expecting the same result from both.
template <typename Work>
auto both_loops(Work work) {
    use_baseline_loops(true);
    auto baseline = work();
    use_baseline_loops(false);
    auto vector = work();
    EXPECT_EQ(baseline, vector);
    return vector;
}

std::vector<double> reference_histogram(const std::vector<double>& values, double lo, double hi,
                                        std::size_t nb) {
    std::vector<double> counts(nb, 0.0);
    const double w = (hi - lo) / double(nb);
    for (double v : values)
        if (lo <= v && v <= hi) ++counts[equal_width_bin(v, lo, w, nb)];
    return counts;
}

std::size_t reference_grid_bin(double v, double lo, double span, std::size_t n) {
    const double q = (v - lo) / span * double(n);
    return q < double(n) ? std::size_t(q) : n - 1;
}

std::vector<double> reference_hist2d(const std::vector<double>& xs, const std::vector<double>& ys,
                                     std::uint32_t nx, std::uint32_t ny, const BinBox& box) {
    std::vector<double> counts(std::size_t(nx) * ny, 0.0);
    const double dx = box.xlo < box.xhi ? box.xhi - box.xlo : 1.0;
    const double dy = box.ylo < box.yhi ? box.yhi - box.ylo : 1.0;
    for (std::size_t i = 0; i < std::min(xs.size(), ys.size()); ++i) {
        const double x = xs[i], y = ys[i];
        if (!std::isfinite(x) || !std::isfinite(y)) continue;
        if (!(box.xlo <= x && x <= box.xhi && box.ylo <= y && y <= box.yhi)) continue;
        ++counts[reference_grid_bin(x, box.xlo, dx, nx) +
                 std::size_t(nx) * reference_grid_bin(y, box.ylo, dy, ny)];
    }
    return counts;
}

// The hexagon rule with std::round and std::floor, given the lattice the
// function reports (its first centre and steps).
std::vector<double> reference_hexbin(const std::vector<double>& xs, const std::vector<double>& ys,
                                     std::size_t nx, std::size_t ny, double xmin, double ymin,
                                     double sx, double sy) {
    const std::size_t a_count = (nx + 1) * (ny + 1);
    std::vector<double> counts(a_count + nx * ny, 0.0);
    for (std::size_t i = 0; i < xs.size(); ++i) {
        if (!std::isfinite(xs[i]) || !std::isfinite(ys[i])) continue;
        const double u = (xs[i] - xmin) / sx, v = (ys[i] - ymin) / sy;
        const double ja = std::round(u), ka = std::round(v);
        const double jb = std::floor(u), kb = std::floor(v);
        const double da = (u - ja) * (u - ja) + 3.0 * ((v - ka) * (v - ka));
        const double db =
            (u - jb - 0.5) * (u - jb - 0.5) + 3.0 * ((v - kb - 0.5) * (v - kb - 0.5));
        if (da <= db) {
            if (ja >= 0 && ja <= double(nx) && ka >= 0 && ka <= double(ny))
                ++counts[std::size_t(ka) * (nx + 1) + std::size_t(ja)];
        } else if (jb >= 0 && jb < double(nx) && kb >= 0 && kb < double(ny)) {
            ++counts[a_count + std::size_t(kb) * nx + std::size_t(jb)];
        }
    }
    return counts;
}

struct LoopsRestored : ::testing::Test {
    void TearDown() override { use_baseline_loops(false); }
};

using BinLoops = LoopsRestored;

}  // namespace

TEST_F(BinLoops, HistogramFollowsThePlainRule) {
    // 700,001 values: several slices, and a last block that is not full.
    const std::vector<double> values = hostile_values(-3.0, 5.0, 10, 700001, 1);
    for (std::uint32_t nb : {1u, 10u, 7u, 5000u}) {
        const auto counts = both_loops([&] {
            const auto outcome = histogram(values, nb, ValueRange{-3.0, 5.0}, false);
            return std::get<Histogram>(outcome).counts;
        });
        EXPECT_EQ(counts, reference_histogram(values, -3.0, 5.0, nb)) << nb << " bins";
    }
}

TEST_F(BinLoops, Hist2dFollowsThePlainRule) {
    const std::vector<double> xs = hostile_values(-2.0, 2.0, 20, 300001, 2);
    const std::vector<double> ys = hostile_values(0.0, 3.0, 30, 300000, 3);
    const BinBox boxes[] = {{-2.0, 2.0, 0.0, 3.0}, {-kInf, kInf, 0.0, 3.0}, {1.0, 1.0, 0.0, 3.0}};
    for (const BinBox& box : boxes) {
        for (auto [nx, ny] : {std::pair{20u, 30u}, {1u, 1u}, {300u, 200u}}) {
            const auto counts = both_loops([&] {
                return std::get<BinCounts>(hist2d(xs, ys, nx, ny, box)).to_doubles();
            });
            EXPECT_EQ(counts, reference_hist2d(xs, ys, nx, ny, box)) << nx << " x " << ny;
        }
    }
}

// Coordinates on a lattice's centres and on the half-way lines between
// them, and just beside both, where floor and round decide; with the
// hostile values besides.
std::vector<double> lattice_values(double min, double step, std::size_t n, std::size_t count,
                                   unsigned seed) {
    std::vector<double> values = hostile_values(min, min + step * double(n), int(n), count, seed);
    std::mt19937_64 random(seed);
    for (std::size_t i = 0; i < values.size(); i += 2) {
        const double at = min + step * 0.5 * double(random() % (2 * n + 3)) - step * 0.5;
        const int side = int(random() % 3);
        values[i] = side == 0 ? at : std::nextafter(at, side == 1 ? -kInf : kInf);
    }
    return values;
}

std::vector<double> flat_cells(const Hexbin& bins) {
    std::vector<double> flat;
    for (const HexCell& cell : bins.cells) flat.insert(flat.end(), {cell.x, cell.y, cell.count});
    flat.insert(flat.end(), {bins.sx, bins.sy});
    return flat;
}

TEST_F(BinLoops, HexbinFollowsThePlainRule) {
    const BinBox box{0.0, 4.0, -1.0, 1.0};
    for (std::uint32_t gridsize : {1u, 8u, 40u}) {
        const Hexbin lattice = std::get<Hexbin>(hexbin({}, {}, gridsize, box));
        const std::size_t nx = gridsize;
        const std::size_t ny = (lattice.cells.size() - nx - 1) / (2 * nx + 1);
        const double xmin = lattice.cells[0].x, ymin = lattice.cells[0].y;
        const std::vector<double> xs = lattice_values(xmin, lattice.sx, nx, 200001, gridsize);
        const std::vector<double> ys = lattice_values(ymin, lattice.sy, ny, 200001, gridsize + 7);
        const std::vector<double> flat = both_loops(
            [&] { return flat_cells(std::get<Hexbin>(hexbin(xs, ys, gridsize, box))); });
        const std::vector<double> expected =
            reference_hexbin(xs, ys, nx, ny, xmin, ymin, lattice.sx, lattice.sy);
        ASSERT_EQ(flat.size(), 3 * expected.size() + 2);
        for (std::size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ(flat[3 * i + 2], expected[i]) << "gridsize " << gridsize << " cell " << i;
    }
}
