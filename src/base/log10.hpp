// The base-10 logarithm of the log scales, written without a library call so
// that a loop over many values compiles to vector code, and accurate to
// within one unit in the last place of the correctly rounded result (exact
// for the powers of ten 1e-300 .. 1e300: log10(1000) is exactly 3).
//
// x = 2^e * z with z near 1; z falls in one of 128 subintervals with a
// reciprocal `inverse` of 13 bits, r = z * inverse - 1 is formed exactly
// (|r| < 2^-7.9), and
//   log10(x) = e log10(2) - log10(inverse) + r / ln(10) + (ln(1 + r) - r) / ln(10).
// The first three terms are carried in two doubles (their heads add up
// exactly), the series in one; the sum is rounded once at the end, so the
// error before that rounding is a small fraction of a unit in the last place.
//
// Every step is a plain add, multiply or bit operation, and none may be
// fused into a multiply-add: code built for hardware with one compiles with
// -ffp-contract=off, as the core library does. So a vector loop and a
// one-value call give the same bits.
#pragma once

#include <bit>
#include <cstdint>
#include <limits>

#include "log10_table.hpp"

namespace corvanth {

namespace log10_detail {

inline constexpr std::uint64_t kExponentMask = 0xFFFull << 52;
inline constexpr std::uint64_t kSubintervalMask = (1u << kSubintervalBits) - 1;

// A double with its low `bits` mantissa bits cleared: a head that multiplies
// a short constant exactly.
[[gnu::always_inline]] inline double clear_low_bits(double v, int bits) {
    const std::uint64_t mask = ~((std::uint64_t(1) << bits) - 1);
    return std::bit_cast<double>(std::bit_cast<std::uint64_t>(v) & mask);
}

}  // namespace log10_detail

// log10(x) for x > 0 (subnormals and +inf included); NaN for zero, negative
// values and NaN, which is what the log scales want of the values they drop.
[[gnu::always_inline]] inline double log10_positive(double x) {
    using namespace log10_detail;
    // Subnormals are brought into the normal range first; the scaling is exact.
    const bool subnormal = x < 0x1p-1022;
    const double xn = x * (subnormal ? 0x1p52 : 1.0);
    const double e_adjust = subnormal ? -52.0 : 0.0;

    // x = 2^e * z with z in [0.705078125, 1.41015625): subtracting the
    // offset's bit pattern carries the mantissa's top bits into the exponent
    // field exactly when z would reach the upper end.
    const std::uint64_t ix = std::bit_cast<std::uint64_t>(xn);
    const std::uint64_t tmp = ix - kReductionOffset;
    const std::uint64_t index = (tmp >> (52 - kSubintervalBits)) & kSubintervalMask;
    const double z = std::bit_cast<double>(ix - (tmp & kExponentMask));
    // The exponent field of tmp is e in 12-bit two's complement; biasing it
    // by 2048 makes it a small unsigned number that converts through the
    // 2^52 trick (no 64-bit integer conversion, which SSE2 and AVX2 lack).
    const std::uint64_t biased = ((tmp + (std::uint64_t(2048) << 52)) >> 52) & 0xFFF;
    const double e = (std::bit_cast<double>(biased | 0x4330000000000000ull) - (0x1p52 + 2048.0)) +
                     e_adjust;

    const Entry& entry = kEntries[index];
    // r = z * inverse - 1 as r_hi + r_lo: z's head has 40 significant bits and
    // inverse 13, so both products are exact and z_head * inverse is within
    // a factor of 2 of 1 (the subtraction is exact too).
    const double z_head = clear_low_bits(z, 13);
    const double z_tail = z - z_head;
    const double a = z_head * entry.inverse - 1.0;
    const double b = z_tail * entry.inverse;
    const double r_hi = a + b;
    const double b_part = r_hi - a;
    const double r_lo = (a - (r_hi - b_part)) + (b - b_part);

    // r / ln(10): a 26-bit head of r times the 26-bit head of 1 / ln(10) is
    // exact, and so is the rest of r times that head.
    const double r_head = clear_low_bits(r_hi, 27);
    const double r_rest = r_hi - r_head;
    const double big = r_head * kInvLn10Head;
    const double big_rest = r_rest * kInvLn10Head;

    // e log10(2) + head of -log10(inverse): both multiples of 2^-42 below
    // 2^10, so their sum is exact; it is zero only around x = 1, and
    // otherwise larger than `big`, which makes the two-term sum below exact.
    const double s = e * kLog10Of2Head + entry.log_head;
    const double hi = s + big;
    const double hi_error = big - (hi - s);

    double series = kSeries[5];
    for (int n = 4; n >= 0; --n) series = kSeries[n] + r_hi * series;
    series *= r_hi * r_hi;
    const double small = ((e * kLog10Of2Tail + entry.log_tail) +
                          (r_hi * kInvLn10Tail + r_lo * (kInvLn10Head + kInvLn10Tail))) +
                         series;
    const double result = hi + (hi_error + (big_rest + small));

    // The special inputs are settled by adding a constant chosen per input
    // (a choice between constants never becomes a branch): NaN makes the
    // sum NaN, +inf makes it +inf, and 0 leaves it as it is.
    constexpr double kInf = std::numeric_limits<double>::infinity();
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    const double nan_unless_positive = x > 0.0 ? 0.0 : kNaN;
    const double inf_if_infinite = x == kInf ? kInf : 0.0;
    return (result + nan_unless_positive) + inf_if_infinite;
}

}  // namespace corvanth
