// The 1-D histogram with equal-width bins.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "refusal.hpp"

namespace corvanth::data {

struct ValueRange {
    double lo = 0.0;
    double hi = 1.0;
};

struct Histogram {
    std::vector<double> edges;   // bins + 1 values, lo + width * i
    std::vector<double> counts;  // one per bin; densities when asked for
};

// `bins` of 0 counts as 1. Without a range the finite values' own range is
// used, (0, 1) when there is none. Non-finite values and values outside the
// range are not counted; the last bin is closed, every other half-open.
// Refused (allocation limit) when the edges and counts would be too large.
Refusable<Histogram> histogram(std::span<const double> values, std::uint32_t bins,
                               std::optional<ValueRange> range, bool density);

// The bin of v for lower bound lo, bin width w and nb bins: (v - lo) / w
// truncated, at most nb - 1. A quotient that is not a number (a zero or
// infinite width) also gives the last bin, never an undefined conversion.
inline std::size_t equal_width_bin(double v, double lo, double w, std::size_t nb) {
    const double q = (v - lo) / w;
    return q < static_cast<double>(nb) ? static_cast<std::size_t>(q) : nb - 1;
}

}  // namespace corvanth::data
