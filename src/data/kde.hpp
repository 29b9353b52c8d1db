// The one-dimensional Gaussian kernel density estimate.
#pragma once

#include <span>
#include <vector>

namespace corvanth::data {

// The bandwidth actually used: `bandwidth` when it is greater than 0,
// otherwise Scott's rule n^(-1/5) * (population standard deviation), and 1
// when that is not greater than 0 (all samples equal, or a non-finite
// sample made the spread NaN; a NaN sample still makes every density NaN).
double kde_bandwidth(std::span<const double> samples, double bandwidth);

// One density per grid point, in grid order; zeros when there are no samples.
std::vector<double> gaussian_kde(std::span<const double> samples, std::span<const double> grid,
                                 double bandwidth);

}  // namespace corvanth::data
