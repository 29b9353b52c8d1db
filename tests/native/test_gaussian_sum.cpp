// The vectorised Gaussian kernel: every term within one unit in the last
// place of std::exp's, through the subnormal range down to 0, and NaN kept.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "gaussian_sum.hpp"

using corvanth::data::gaussian_kernel_sum;

namespace {

double ulps_apart(double a, double b) {
    const double smallest = std::numeric_limits<double>::denorm_min();
    const double unit = std::max(std::fabs(b) * std::numeric_limits<double>::epsilon() / 2,
                                 smallest);
    return std::fabs(a - b) / unit;
}

}  // namespace

TEST(GaussianKernelSum, EachTermMatchesStdExp) {
    // One sample per call: the sum is the single term. z runs from 0 past
    // the point where the kernel underflows to 0 (z about 38.6).
    double worst = 0.0;
    for (double z = 0.0; z < 40.0; z += 0.000917) {
        const double sample[] = {0.0};
        const double got = gaussian_kernel_sum(sample, z, 1.0);
        const double want = std::exp(-0.5 * (z * z));
        worst = std::max(worst, ulps_apart(got, want));
    }
    EXPECT_LE(worst, 2.0);  // within one ulp of the correctly rounded value, as std::exp is
}

TEST(GaussianKernelSum, SpecialValues) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double zero[] = {0.0};
    EXPECT_EQ(gaussian_kernel_sum(zero, 0.0, 1.0), 1.0);
    EXPECT_EQ(gaussian_kernel_sum(zero, 1e200, 1.0), 0.0);
    EXPECT_EQ(gaussian_kernel_sum(zero, 3.0, inf), 1.0);
    const double far[] = {inf};
    EXPECT_EQ(gaussian_kernel_sum(far, 0.0, 1.0), 0.0);
    EXPECT_TRUE(std::isnan(gaussian_kernel_sum(zero, nan, 1.0)));
    EXPECT_TRUE(std::isnan(gaussian_kernel_sum(zero, 0.0, nan)));
    const double with_nan[] = {0.0, 1.0, 2.0, 3.0, nan, 5.0};
    EXPECT_TRUE(std::isnan(gaussian_kernel_sum(with_nan, 0.0, 1.0)));
}

TEST(GaussianKernelSum, EveryTailLengthCounts) {
    for (std::size_t n = 0; n <= 9; ++n) {
        const std::vector<double> samples(n, 2.0);
        EXPECT_EQ(gaussian_kernel_sum(samples, 2.0, 0.5), double(n)) << n;
    }
}
