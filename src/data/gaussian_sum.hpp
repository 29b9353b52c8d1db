// The inner sum of the kernel density estimate, on SIMD lanes.
#pragma once

#include <span>

namespace corvanth::data {

// The sum over samples s of exp(-0.5 * ((x - s) / h)^2). Each term is within
// one unit in the last place of std::exp's; the terms are added on four
// lanes, so the sum may differ from a sequential one by rounding only.
double gaussian_kernel_sum(std::span<const double> samples, double x, double h);

}  // namespace corvanth::data
