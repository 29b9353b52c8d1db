// The checked product of sizes: the exact product when it fits in size_t,
// nothing when it does not, checked against 128-bit arithmetic.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <vector>

#include "checked_size.hpp"

namespace corvanth {
namespace {

static_assert(sizeof(std::size_t) == 8, "the cases below are for a 64-bit size_t");

constexpr std::size_t kMax = std::numeric_limits<std::size_t>::max();
constexpr std::uint32_t kU32Max = std::numeric_limits<std::uint32_t>::max();

// The reference: the product in 128 bits, kept when every partial product
// stays within size_t.
std::optional<std::size_t> reference(const std::vector<std::uint64_t>& factors) {
    unsigned __int128 product = 1;
    for (std::uint64_t f : factors) {
        product *= f;
        if (product > kMax) return std::nullopt;
    }
    return static_cast<std::size_t>(product);
}

struct Case {
    std::uint64_t a, b, c;
    std::optional<std::size_t> expected;
};

class CheckedMulTable : public ::testing::TestWithParam<Case> {};

TEST_P(CheckedMulTable, ThreeFactors) {
    const Case& k = GetParam();
    EXPECT_EQ(checked_mul(k.a, k.b, k.c), k.expected);
    EXPECT_EQ(reference({k.a, k.b, k.c}), k.expected);  // the table agrees with 128-bit arithmetic
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, CheckedMulTable,
    ::testing::Values(
        // An RGBA byte count of 2^31 x 2^31 is 2^64: wraps to 0 unchecked.
        Case{1ull << 31, 1ull << 31, 4, std::nullopt},
        // 2^32 wraps a 32-bit product, not a 64-bit one.
        Case{1ull << 16, 1ull << 14, 4, std::size_t(1) << 32},
        Case{(1ull << 30) + 1, 1, 4, (std::size_t(1) << 32) + 4},
        // The largest 32-bit sides: their product fits, times 4 it does not.
        Case{kU32Max, kU32Max, 1, std::size_t(kU32Max) * kU32Max},
        Case{kU32Max, kU32Max, 4, std::nullopt},
        // Just below and just above 2^64.
        Case{1ull << 31, (1ull << 31) - 1, 4, ((std::size_t(1) << 62) - (std::size_t(1) << 31)) * 4},
        Case{(1ull << 31) + 1, 1ull << 31, 4, std::nullopt},
        Case{kMax, 1, 1, kMax},
        Case{kMax, 2, 1, std::nullopt},
        Case{(kMax >> 1) + 1, 2, 1, std::nullopt},
        Case{kMax >> 1, 2, 1, kMax - 1},
        // Zero: a leading zero stops every later wrap; a wrap before a
        // trailing zero has already happened.
        Case{0, kMax, kMax, 0},
        Case{kMax, kMax, 0, std::nullopt},
        Case{7, 11, 13, 1001}));

TEST(CheckedMul, OneAndTwoFactorsAndMixedWidths) {
    EXPECT_EQ(checked_mul(std::size_t(42)), std::optional<std::size_t>(42));
    EXPECT_EQ(checked_mul(std::uint8_t(255), std::uint16_t(65535), std::uint32_t(kU32Max), 2u),
              reference({255, 65535, kU32Max, 2}));
    EXPECT_EQ(checked_mul(std::uint32_t(1) << 31, std::uint32_t(1) << 31, 4u), std::nullopt);
    EXPECT_EQ(checked_mul(std::uint32_t(1) << 31, std::uint32_t(1) << 31, 3u),
              std::optional<std::size_t>(std::size_t(3) << 62));
    static_assert(checked_mul(3u, 5u, sizeof(float)) == std::optional<std::size_t>(60));
    static_assert(!checked_mul(kMax, 3u));
}

TEST(CheckedMul, AgreesWith128BitProductsNearTheLimit) {
    std::mt19937_64 random(12345);
    // Factors of every magnitude, so that products land on both sides of 2^64.
    auto factor = [&] {
        const int bits = int(random() % 65);
        if (bits == 0) return std::uint64_t(random() % 3);
        const std::uint64_t top = bits == 64 ? kMax : (std::uint64_t(1) << bits) - 1;
        return (random() & top) | (std::uint64_t(1) << (bits - 1));
    };
    int fits = 0, wraps = 0;
    for (int i = 0; i < 20000; ++i) {
        const std::uint64_t a = factor(), b = factor(), c = factor();
        const std::optional<std::size_t> expected = reference({a, b, c});
        ASSERT_EQ(checked_mul(a, b, c), expected) << a << " * " << b << " * " << c;
        ASSERT_EQ(checked_mul(a, b), reference({a, b})) << a << " * " << b;
        (expected ? fits : wraps) += 1;
    }
    EXPECT_GT(fits, 1000);
    EXPECT_GT(wraps, 1000);
}

}  // namespace
}  // namespace corvanth
