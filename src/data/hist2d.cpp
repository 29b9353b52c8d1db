#include "hist2d.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "alloc_guard.hpp"
#include "bin_counting.hpp"

namespace corvanth::data {

namespace {

// trunc((v - lo) / span * n), at most n - 1; a quotient that is not a number
// (an infinite box side) gives the last bin rather than an undefined
// conversion.
std::size_t grid_bin(double v, double lo, double span, std::size_t n) {
    const double q = (v - lo) / span * static_cast<double>(n);
    return q < static_cast<double>(n) ? static_cast<std::size_t>(q) : n - 1;
}

}  // namespace

Refusable<std::vector<double>> hist2d(std::span<const double> xs, std::span<const double> ys,
                                      std::uint32_t nx, std::uint32_t ny, const BinBox& box) {
    if (nx == 0 || ny == 0)
        return invalid_value("hist2d needs at least one bin on each axis; got nx=0 or ny=0");
    const std::string what = std::to_string(nx) + " x " + std::to_string(ny) + " bins";
    if (auto refusal = check_allocation("hist2d", what, double(nx) * double(ny) * 8.0))
        return *refusal;

    const double dx = box.xlo < box.xhi ? box.xhi - box.xlo : 1.0;
    const double dy = box.ylo < box.yhi ? box.yhi - box.ylo : 1.0;
    const std::size_t bins = std::size_t(nx) * ny;
    return count_into_bins<2>({xs, ys}, bins, [&](double x, double y) {
        // The comparisons also leave out NaN; infinities need their own test
        // when a side of the box is infinite.
        if (!std::isfinite(x) || !std::isfinite(y)) return kNoBin;
        if (!(box.xlo <= x && x <= box.xhi && box.ylo <= y && y <= box.yhi)) return kNoBin;
        return grid_bin(x, box.xlo, dx, nx) + std::size_t(nx) * grid_bin(y, box.ylo, dy, ny);
    });
}

}  // namespace corvanth::data
