#include "hist2d.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "alloc_guard.hpp"
#include "bin_counting.hpp"

namespace corvanth::data {

namespace {

// The bin of each point inside the closed box, in a loop that vectorises:
// per axis trunc((v - lo) / span * n), at most n - 1, where a quotient that
// is not a number (an infinite box side) gives the last bin. Every bin
// number fits 31 bits (the allocation limit sees to it); a point outside
// converts 0 rather than its quotient, which may not fit. (Bitwise & on
// the tests: no branches.)
struct GridRule {
    BinBox box;
    double dx, dy;
    std::uint32_t nx, ny;

    std::size_t bin_count() const { return std::size_t(nx) * ny; }

    [[gnu::always_inline]] void bins(const std::array<const double*, 2>& block, std::size_t len,
                                     BinIndex* out) const {
        // Locals, so the compiler need not fear that `out` overwrites them.
        const double xlo = box.xlo, xhi = box.xhi, ylo = box.ylo, yhi = box.yhi;
        const double span_x = dx, span_y = dy;
        const double fx = nx, fy = ny, last_x = nx - 1, last_y = ny - 1;
        const std::int32_t row = std::int32_t(nx);
        const BinIndex none = BinIndex(bin_count());
        constexpr double kMaxFinite = std::numeric_limits<double>::max();
        const double* xs = block[0];
        const double* ys = block[1];
        for (std::size_t i = 0; i < len; ++i) {
            const double x = xs[i], y = ys[i];
            // The comparisons also leave out NaN; infinities need their own
            // test when a side of the box is infinite.
            const bool inside = (xlo <= x) & (x <= xhi) & (ylo <= y) & (y <= yhi) &
                                (std::fabs(x) <= kMaxFinite) & (std::fabs(y) <= kMaxFinite);
            const double qx = (x - xlo) / span_x * fx;
            const double qy = (y - ylo) / span_y * fy;
            const std::int32_t ix = std::int32_t(inside ? (qx < fx ? qx : last_x) : 0.0);
            const std::int32_t iy = std::int32_t(inside ? (qy < fy ? qy : last_y) : 0.0);
            out[i] = inside ? BinIndex(ix + row * iy) : none;
        }
    }
};

}  // namespace

Refusable<BinCounts> hist2d(std::span<const double> xs, std::span<const double> ys,
                            std::uint32_t nx, std::uint32_t ny, const BinBox& box) {
    if (nx == 0 || ny == 0)
        return invalid_value("hist2d needs at least one bin on each axis; got nx=0 or ny=0");
    const std::string what = std::to_string(nx) + " x " + std::to_string(ny) + " bins";
    if (auto refusal = check_allocation("hist2d", what, double(nx) * double(ny) * 8.0))
        return *refusal;

    const double dx = box.xlo < box.xhi ? box.xhi - box.xlo : 1.0;
    const double dy = box.ylo < box.yhi ? box.yhi - box.ylo : 1.0;
    return count_into_bins<2>({xs, ys}, GridRule{box, dx, dy, nx, ny});
}

}  // namespace corvanth::data
