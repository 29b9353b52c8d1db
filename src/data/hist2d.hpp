// The 2-D histogram over a rectangular grid of equal bins.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "bin_counts.hpp"
#include "refusal.hpp"

namespace corvanth::data {

struct BinBox {
    double xlo = 0.0, xhi = 1.0, ylo = 0.0, yhi = 1.0;
};

// nx x ny counts, row by row of y bins (index iy * nx + ix), over the points
// (xs[i], ys[i]) that are finite and inside the closed box. The upper edges
// belong to the last bins. Refused when a side has no bin (invalid value) or
// the counts would pass the allocation limit.
Refusable<BinCounts> hist2d(std::span<const double> xs, std::span<const double> ys,
                            std::uint32_t nx, std::uint32_t ny, const BinBox& box);

}  // namespace corvanth::data
