#include "hexbin.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "alloc_guard.hpp"
#include "bin_counting.hpp"

namespace corvanth::data {

namespace {

[[gnu::always_inline]] inline double square(double d) { return d * d; }

struct Span {
    double min, max;
};

// Orders the two bounds; an empty or NaN span is widened by 10% of each
// bound, or to (-0.1, 0.1) around zero.
Span widened_span(double a, double b) {
    Span s = a <= b ? Span{a, b} : Span{b, a};
    if (!(s.max > s.min)) {
        if (s.min == 0.0 && s.max == 0.0) return Span{-0.1, 0.1};
        s.min -= std::fabs(s.min) * 0.1;
        s.max += std::fabs(s.max) * 0.1;
    }
    return s;
}

// trunc(v) for |v| < 2^31, exact, without a call into the maths library
// (the baseline x86-64 instruction set has no rounding instruction).
[[gnu::always_inline]] inline double truncated(double v) { return double(std::int32_t(v)); }

// floor(v) and round(v) (halves away from zero) from truncated(v): v - t is
// exact, since t is v with its fraction bits cleared.
[[gnu::always_inline]] inline double floored(double v) {
    const double t = truncated(v);
    return t - (t > v ? 1.0 : 0.0);
}

[[gnu::always_inline]] inline double rounded(double v) {
    const double t = truncated(v), fraction = v - t;
    return t + (fraction >= 0.5 ? 1.0 : 0.0) - (fraction <= -0.5 ? 1.0 : 0.0);
}

struct Lattices {
    std::size_t nx, ny;  // lattice A is (nx + 1) x (ny + 1), lattice B nx x ny
    double xmin, ymin, sx, sy;

    std::size_t a_count() const { return (nx + 1) * (ny + 1); }
    std::size_t total() const { return a_count() + nx * ny; }
};

// The index of each point's nearest centre in the result list, or the
// centre count when that centre lies outside its lattice, in a loop that
// vectorises. The lattices' sizes keep every index and every lattice
// coordinate that can count far below 2^30 (the allocation limit sees to
// it), so a point whose u or v is not below 2^30 in size (NaN and
// infinities included) lands outside both lattices and is left out before
// anything converts; the rest is arithmetic on exact whole doubles.
// (Bitwise & on the tests: no branches.)
struct NearestCentreRule {
    Lattices lat;

    std::size_t bin_count() const { return lat.total(); }

    [[gnu::always_inline]] void bins(const std::array<const double*, 2>& block, std::size_t len,
                                     BinIndex* out) const {
        const double* xs = block[0];
        const double* ys = block[1];
        // Locals, so the compiler need not fear that `out` overwrites them.
        const double xmin = lat.xmin, ymin = lat.ymin, sx = lat.sx, sy = lat.sy;
        const double nx = double(lat.nx), ny = double(lat.ny);
        const double a_row = nx + 1.0, a_count = double(lat.a_count());
        const double none = double(lat.total());
        constexpr double kFar = 1073741824.0;  // 2^30
        for (std::size_t i = 0; i < len; ++i) {
            const double u0 = (xs[i] - xmin) / sx, v0 = (ys[i] - ymin) / sy;
            const bool near = (std::fabs(u0) < kFar) & (std::fabs(v0) < kFar);
            const double u = near ? u0 : 0.0, v = near ? v0 : 0.0;
            const double ja = rounded(u), ka = rounded(v);
            const double jb = floored(u), kb = floored(v);
            const double da = square(u - ja) + 3.0 * square(v - ka);
            const double db = square(u - jb - 0.5) + 3.0 * square(v - kb - 0.5);
            const bool in_a = (ja >= 0.0) & (ja <= nx) & (ka >= 0.0) & (ka <= ny);
            const bool in_b = (jb >= 0.0) & (jb < nx) & (kb >= 0.0) & (kb < ny);
            const bool take_a = da <= db;
            const double index = take_a ? ka * a_row + ja : a_count + kb * nx + jb;
            const bool counted = near & ((take_a & in_a) | (!take_a & in_b));
            out[i] = BinIndex(std::int32_t(counted ? index : none));
        }
    }
};

}  // namespace

Refusable<Hexbin> hexbin(std::span<const double> xs, std::span<const double> ys,
                         std::uint32_t gridsize, const BinBox& box) {
    const std::size_t nx = std::max<std::uint32_t>(gridsize, 1);
    const std::size_t ny =
        std::max<std::size_t>(1, std::size_t(std::floor(double(nx) / std::sqrt(3.0))));
    // Sizes in doubles: for the largest grid sizes the cell count passes 2^64.
    const double cells = double(nx + 1) * double(ny + 1) + double(nx) * double(ny);
    const std::string what = std::to_string(nx + 1) + " x " + std::to_string(ny + 1) + " and " +
                             std::to_string(nx) + " x " + std::to_string(ny) + " hexagon centres";
    if (auto refusal = check_allocation("hexbin", what, cells * double(sizeof(HexCell))))
        return *refusal;

    const Span x = widened_span(box.xlo, box.xhi);
    const Span y = widened_span(box.ylo, box.yhi);
    // Padding in x only, so points on the right edge stay inside.
    const double e = (x.max - x.min) * 1e-9;
    Lattices lat{nx, ny, x.min - e, y.min, 0.0, 0.0};
    lat.sx = (x.max + e - lat.xmin) / double(nx);
    lat.sy = (y.max - y.min) / double(ny);

    const BinCounts counts = count_into_bins<2>({xs, ys}, NearestCentreRule{lat});

    Hexbin out;
    out.sx = lat.sx;
    out.sy = lat.sy;
    out.cells.reserve(lat.total());
    for (std::size_t k = 0; k <= ny; ++k)
        for (std::size_t j = 0; j <= nx; ++j)
            out.cells.push_back({lat.xmin + lat.sx * double(j), lat.ymin + lat.sy * double(k),
                                 counts[out.cells.size()]});
    for (std::size_t k = 0; k < ny; ++k)
        for (std::size_t j = 0; j < nx; ++j)
            out.cells.push_back({lat.xmin + lat.sx * (double(j) + 0.5),
                                 lat.ymin + lat.sy * (double(k) + 0.5),
                                 counts[out.cells.size()]});
    return out;
}

}  // namespace corvanth::data

