// Adding up the slices' 32-bit counters: in 32 bits while every sum fits,
// in doubles past that (more than 2^32 - 1 items, which no test can count
// for real), in chunks of bins on the worker pool either way.
#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>
#include <vector>

#include "bin_counts.hpp"

using namespace corvanth::data;

namespace {

// Several chunks of bins, and a short last one.
constexpr std::size_t kBins = 3 * 65536 + 17;

Counters slice_of(std::uint32_t base, std::uint32_t step) {
    Counters counts = zeroed_counters(kBins);
    for (std::size_t b = 0; b < kBins; ++b) counts[b] = base + std::uint32_t(b % 7) * step;
    return counts;
}

std::vector<Counters> three_slices(std::uint32_t base) {
    std::vector<Counters> slices;
    for (std::uint32_t s = 0; s < 3; ++s) slices.push_back(slice_of(base + s, s + 1));
    return slices;
}

double expected_sum(std::uint32_t base, std::size_t b) {
    double total = 0.0;
    for (std::uint32_t s = 0; s < 3; ++s) total += double(base + s) + double(b % 7) * (s + 1);
    return total;
}

}  // namespace

TEST(BinCounts, ZeroedCountersStartAtZero) {
    const Counters counts = zeroed_counters(kBins);
    for (std::size_t b = 0; b < kBins; ++b) ASSERT_EQ(counts[b], 0u);
}

TEST(BinCounts, SlicesAddInThirtyTwoBitsWhileEverySumFits) {
    const BinCounts total = BinCounts::sum(three_slices(1000), kBins - 1, UINT32_MAX);
    ASSERT_EQ(total.size(), kBins - 1);
    total.visit([](auto counts) {
        EXPECT_TRUE((std::is_same_v<typename decltype(counts)::value_type, std::uint32_t>));
    });
    for (std::size_t b = 0; b < total.size(); ++b) ASSERT_EQ(total[b], expected_sum(1000, b)) << b;
}

TEST(BinCounts, SlicesPastThirtyTwoBitsAddInDoubles) {
    // Each slice near 2^31: the sums pass 2^32, which 32-bit counters
    // would wrap.
    const std::uint32_t base = 2000000000u;
    const BinCounts total = BinCounts::sum(three_slices(base), kBins, 6500000000ull);
    total.visit([](auto counts) {
        EXPECT_TRUE((std::is_same_v<typename decltype(counts)::value_type, double>));
    });
    const std::vector<double> doubles = total.to_doubles();
    ASSERT_EQ(doubles.size(), kBins);
    for (std::size_t b = 0; b < kBins; ++b) ASSERT_EQ(doubles[b], expected_sum(base, b)) << b;
    // Iteration gives the same values in the same order.
    std::size_t b = 0;
    for (const double count : total) ASSERT_EQ(count, doubles[b++]);
    EXPECT_EQ(b, kBins);
}
