#include "kde.hpp"

#include <algorithm>
#include <cmath>

#include "gaussian_sum.hpp"
#include "parallel.hpp"

namespace corvanth::data {

namespace {

constexpr double kSqrtTwoPi = 2.5066282746310002;

// Grid points per task: enough kernel evaluations per task to pay for it.
constexpr std::size_t kGridPointsPerTask = 16;

}  // namespace

double kde_bandwidth(std::span<const double> samples, double bandwidth) {
    if (bandwidth > 0.0) return bandwidth;
    const double n = double(samples.size());
    double sum = 0.0;
    for (double s : samples) sum += s;
    const double mean = sum / n;
    double squares = 0.0;
    for (double s : samples) squares += (s - mean) * (s - mean);
    const double var = squares / n;
    const double scott = std::pow(n, -0.2) * std::sqrt(var);
    return scott > 0.0 ? scott : 1.0;
}

std::vector<double> gaussian_kde(std::span<const double> samples, std::span<const double> grid,
                                 double bandwidth) {
    std::vector<double> density(grid.size(), 0.0);
    if (samples.empty()) return density;
    const double h = kde_bandwidth(samples, bandwidth);
    // Divided once per grid point rather than multiplied by a reciprocal:
    // a sum of n equal kernels then gives exactly the single kernel's peak.
    const double norm = h * double(samples.size()) * kSqrtTwoPi;
    const std::size_t tasks = (grid.size() + kGridPointsPerTask - 1) / kGridPointsPerTask;
    parallel::for_each_index(tasks, [&](std::size_t t) {
        const std::size_t end = std::min(grid.size(), (t + 1) * kGridPointsPerTask);
        for (std::size_t g = t * kGridPointsPerTask; g < end; ++g) {
            parallel::throw_if_cancelled();
            density[g] = gaussian_kernel_sum(samples, grid[g], h) / norm;
        }
    });
    return density;
}

}  // namespace corvanth::data
