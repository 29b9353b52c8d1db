// The kernel sum is where a density estimate spends its time: one
// exponential per sample and grid point. std::exp is a scalar library call,
// so the exponential is written out here on vectors of four doubles (GCC
// vector extensions: plain SSE2 everywhere, AVX2 where the processor has it)
// for a non-positive argument, which is all a Gaussian kernel needs.
#include "gaussian_sum.hpp"

#include <cstdint>
#include <cstring>

// The vector helpers below return 32-byte vectors, which GCC flags as an ABI
// change for builds without AVX; they are always inlined inside this file,
// so no such value ever crosses a call.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace corvanth::data {

namespace {

using Vec = double __attribute__((vector_size(32)));
using Bits = std::int64_t __attribute__((vector_size(32)));
constexpr std::size_t kLanes = 4;

[[gnu::always_inline]] inline Vec splat(double v) { return Vec{v, v, v, v}; }

// 2^k for integer-valued k in [-1022, 0]: k + 1023 lands in the low bits of
// the shifted sum, and shifting it into the exponent field drops the rest.
[[gnu::always_inline]] inline Vec pow2(const Vec& k) {
    constexpr double kShift = 0x1.8p52;
    return reinterpret_cast<Vec>(reinterpret_cast<Bits>(k + (1023.0 + kShift)) << 52);
}

// exp(t) for t <= 0 (NaN stays NaN): t = k ln2 + r with |r| <= ln2 / 2, a
// degree-13 Taylor polynomial for exp(r) (truncation below 1e-17), and 2^k
// applied in two steps so results in the subnormal range round only once.
// Below -746 the true value rounds to 0.
[[gnu::always_inline]] inline Vec exp_nonpositive(const Vec& t) {
    constexpr double kLog2e = 1.4426950408889634;
    constexpr double kLn2Hi = 6.93147180369123816490e-01;  // exact in k * kLn2Hi
    constexpr double kLn2Lo = 1.90821492927058770002e-10;
    constexpr double kShift = 0x1.8p52;  // adding and subtracting it rounds to an integer
    const Vec floor_arg = splat(-746.0);
    // Lanes below the floor give 0 at the end; they are computed as exp(0)
    // meanwhile, because computing them near the floor would make products
    // in the subnormal range, which the processor handles in slow microcode:
    // with a narrow bandwidth most kernel values lie below the floor, and
    // that made the whole sum several times slower.
    const Vec tc = t < floor_arg ? splat(0.0) : t;
    const Vec k = (tc * kLog2e + kShift) - kShift;
    const Vec r = (tc - k * kLn2Hi) - k * kLn2Lo;
    constexpr double kInverseFactorials[] = {
        1.0 / 6227020800.0, 1.0 / 479001600.0, 1.0 / 39916800.0, 1.0 / 3628800.0,
        1.0 / 362880.0,     1.0 / 40320.0,     1.0 / 5040.0,     1.0 / 720.0,
        1.0 / 120.0,        1.0 / 24.0,        1.0 / 6.0,        0.5,
        1.0,                1.0};
    Vec p = splat(kInverseFactorials[0]);
    for (std::size_t i = 1; i < sizeof kInverseFactorials / sizeof(double); ++i)
        p = p * r + kInverseFactorials[i];
    const Vec low = splat(-1000.0);
    const Vec k1 = k < low ? low : k;
    const Vec scaled = (p * pow2(k1)) * pow2(k - k1);
    return t < floor_arg ? splat(0.0) : scaled;
}

[[gnu::always_inline]] inline Vec kernel(const Vec& s, const Vec& x, const Vec& h) {
    const Vec z = (x - s) / h;
    return exp_nonpositive(-0.5 * (z * z));
}

}  // namespace

// The clone resolver runs while the program loads, before ThreadSanitizer's
// runtime is ready, so the sanitizer build keeps the one default version.
#if defined(__x86_64__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
__attribute__((target_clones("avx2", "default")))
#endif
double gaussian_kernel_sum(std::span<const double> samples, double x, double h) {
    const Vec xv = splat(x), hv = splat(h);
    Vec acc = splat(0.0);
    const std::size_t whole = samples.size() / kLanes * kLanes;
    for (std::size_t i = 0; i < whole; i += kLanes) {
        Vec s;
        std::memcpy(&s, samples.data() + i, sizeof s);
        acc += kernel(s, xv, hv);
    }
    double sum = (acc[0] + acc[1]) + (acc[2] + acc[3]);
    if (whole < samples.size()) {
        // The last few samples on padded lanes; only the real lanes count.
        Vec s = splat(0.0);
        for (std::size_t i = whole; i < samples.size(); ++i) s[i - whole] = samples[i];
        const Vec tail = kernel(s, xv, hv);
        for (std::size_t i = whole; i < samples.size(); ++i) sum += tail[i - whole];
    }
    return sum;
}

}  // namespace corvanth::data
