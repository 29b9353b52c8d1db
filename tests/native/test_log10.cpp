// The base-10 logarithm of the log scales: within one unit in the last place
// of the correctly rounded result, exact for powers of ten, the stated
// special values, and the same bits from the vector loops as from one call.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "log10.hpp"
#include "log10_reference.hpp"
#include "scale.hpp"
#include "scale_block.hpp"

namespace corvanth {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

double from_bits(std::uint64_t bits) {
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// The spacing of doubles at |y| (the unit in the last place of y).
double ulp(double y) {
    const double a = std::fabs(y);
    return std::nextafter(a, kInf) - a;
}

// How many doubles lie between a and b (0 when equal).
std::int64_t doubles_apart(double a, double b) {
    auto ordered = [](double v) {
        std::int64_t i;
        std::memcpy(&i, &v, sizeof i);
        return i < 0 ? std::numeric_limits<std::int64_t>::min() - i : i;
    };
    const std::int64_t d = ordered(a) - ordered(b);
    return d < 0 ? -d : d;
}

TEST(Log10, CorrectlyRoundedReferenceWithinOneUlp) {
    // Results worked out with 40-digit decimal arithmetic by
    // tools/make_log10_reference.py.
    std::size_t exact = 0, total = 0;
    for (const auto& c : log10_reference::kCases) {
        const double got = log10_positive(c.x);
        EXPECT_LE(doubles_apart(got, c.log10), 1) << std::hexfloat << c.x << " gave " << got
                                                  << ", correctly rounded " << c.log10;
        exact += got == c.log10;
        ++total;
    }
    // The error before the final rounding is a small fraction of a unit, so
    // nearly every result is the correctly rounded one.
    EXPECT_GE(double(exact), 0.995 * double(total)) << exact << " of " << total;
}

TEST(Log10, ErrorAgainstExtendedPrecisionStaysNearHalfAnUlp) {
    // log10l carries 11 more bits than a double; an error under 0.6 units
    // (the final rounding plus a sliver) leaves every result within one
    // unit of the correctly rounded value.
    std::mt19937_64 rng(12345);
    double worst = 0.0;
    double worst_x = 0.0;
    auto check = [&](double x) {
        const long double exact = std::log10((long double)x);
        const double got = log10_positive(x);
        const double error = double(std::fabs((long double)got - exact)) / ulp(double(exact));
        if (error > worst) {
            worst = error;
            worst_x = x;
        }
    };
    for (int i = 0; i < 300000; ++i) {
        const double x = from_bits(rng() % 0x7FF0000000000000ull);
        if (x > 0.0) check(x);
    }
    std::uniform_real_distribution<double> near_one(-0x1p-6, 0x1p-6);
    for (int i = 0; i < 300000; ++i) check(1.0 + near_one(rng));
    std::uniform_real_distribution<double> unit(0.5, 2.0);
    for (int i = 0; i < 300000; ++i) check(unit(rng));
    EXPECT_LT(worst, 0.6) << "at " << std::hexfloat << worst_x;
}

TEST(Log10, PowersOfTenAreExactIntegers) {
    for (int k = -300; k <= 300; ++k) {
        char text[16];
        std::snprintf(text, sizeof text, "1e%d", k);
        const double x = std::strtod(text, nullptr);  // the double nearest 10^k
        EXPECT_EQ(log10_positive(x), double(k)) << text;
    }
}

TEST(Log10, SpecialValues) {
    EXPECT_EQ(log10_positive(kInf), kInf);
    for (double v : {0.0, -0.0, -1.0, -1e-310, -kInf, kNaN})
        EXPECT_TRUE(std::isnan(log10_positive(v))) << v;
    const double zero = log10_positive(1.0);
    EXPECT_EQ(zero, 0.0);
    EXPECT_FALSE(std::signbit(zero));
    EXPECT_EQ(log10_positive(2.0), 0.30102999566398120);  // log10(2) correctly rounded
    EXPECT_EQ(log10_positive(std::numeric_limits<double>::max()), 308.25471555991675);
}

TEST(Log10, SubnormalsAreExact) {
    // 2^-1074 is the smallest double: -1074 log10(2) = -323.3062153431158...
    EXPECT_EQ(log10_positive(std::numeric_limits<double>::denorm_min()), -323.30621534311580);
    // Every power of two through the subnormal range matches e * log10(2)
    // worked out in extended precision.
    for (int e = -1074; e <= -1000; ++e) {
        const double x = std::ldexp(1.0, e);
        const double want = double(e * 0.301029995663981195213738894724493027L);
        EXPECT_LE(doubles_apart(log10_positive(x), want), 1) << e;
    }
}

// Inputs that exercise every lane position and every special case.
std::vector<double> mixed_inputs() {
    std::vector<double> v;
    std::mt19937_64 rng(99);
    for (int i = 0; i < 4000; ++i) v.push_back(from_bits(rng() & 0x7FFFFFFFFFFFFFFFull));
    std::uniform_real_distribution<double> around_the_unit_interval(-0.5, 1.5);
    for (int i = 0; i < 1000; ++i) v.push_back(around_the_unit_interval(rng));
    for (double s : {0.0, -0.0, 1.0, -1.0, kInf, -kInf, kNaN, 1e-320, 0.5, 1e300, 1e-300})
        v.push_back(s);
    v.push_back(7.0);  // an odd length leaves a tail after the vector loop
    return v;
}

void expect_same_bits(double a, double b, double input) {
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << std::hexfloat << input << ": " << a << " " << b;
}

TEST(ScaleBlock, LogAndLogitMatchTheOneValueFormulasBitForBit) {
    const std::vector<double> in = mixed_inputs();
    std::vector<double> out(in.size());
    for (const char* name : {"log", "logit", "symlog:0.5", "linear"}) {
        const ScaleFn f = ScaleFn::parse(name);
        scale_block(f, in.data(), out.data(), in.size());
        for (std::size_t i = 0; i < in.size(); ++i) expect_same_bits(out[i], f(in[i]), in[i]);
        scale_affine_block(f, -3.5, 120.25, in.data(), out.data(), in.size());
        for (std::size_t i = 0; i < in.size(); ++i)
            expect_same_bits(out[i], 120.25 + -3.5 * f(in[i]), in[i]);
    }
}

TEST(ScaleBlock, WorksInPlace) {
    std::vector<double> v{1.0, 10.0, 100.0, -1.0, 1000.0};
    scale_block(ScaleFn::parse("log"), v.data(), v.data(), v.size());
    EXPECT_EQ(v[0], 0.0);
    EXPECT_EQ(v[1], 1.0);
    EXPECT_EQ(v[2], 2.0);
    EXPECT_TRUE(std::isnan(v[3]));
    EXPECT_EQ(v[4], 3.0);
}

TEST(ScaleBlock, LogitIsLogOfTheOdds) {
    // logit(v) = log10(v / (1 - v)); checked against extended precision of
    // the same quotient, so only the logarithm's rounding is measured.
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> inside(0.0, 1.0);
    for (int i = 0; i < 20000; ++i) {
        const double v = inside(rng);
        if (!(v > 0.0)) continue;
        const double odds = v / (1.0 - v);
        const long double exact = std::log10((long double)odds);
        EXPECT_LE(double(std::fabs((long double)scale_logit(v) - exact)) / ulp(double(exact)), 0.6)
            << v;
    }
    EXPECT_EQ(scale_logit(0.5), 0.0);
    EXPECT_EQ(scale_logit(0.75), 0.47712125471966244);  // odds 3 exactly: log10(3) rounded
    EXPECT_TRUE(std::isnan(scale_logit(0.0)));
    EXPECT_TRUE(std::isnan(scale_logit(1.0)));
}

}  // namespace
}  // namespace corvanth
