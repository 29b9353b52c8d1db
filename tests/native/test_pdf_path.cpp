// Internal rules of the PDF writer the Python surface cannot reach: path
// elements no drawing call produces in these orders (repeated moves and
// closes, segments after a close, quadratics), and the real-number format.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "pdf_number.hpp"
#include "pdf_path.hpp"

namespace corvanth {
namespace {

std::string ops(const PathData& path) {
    std::string out;
    pdf::append_path(out, path);
    return out;
}

TEST(PdfPath, ElementRules) {
    // A MoveTo right after a MoveTo replaces it.
    EXPECT_EQ(ops({MoveTo{{0, 0}}, MoveTo{{1, 1}}, LineTo{{2, 2}}}), "1 1 m\n2 2 l\n");
    // A segment with no subpath starts one at (0, 0) ...
    EXPECT_EQ(ops({LineTo{{3, 4}}}), "0 0 m\n3 4 l\n");
    // ... or, after a close, at the last point added.
    EXPECT_EQ(ops({MoveTo{{1, 1}}, LineTo{{2, 2}}, Close{}, LineTo{{5, 5}}}),
              "1 1 m\n2 2 l\nh\n2 2 m\n5 5 l\n");
    // A close before anything was added, or after a close, is dropped.
    EXPECT_EQ(ops({Close{}, MoveTo{{1, 1}}, Close{}, Close{}}), "1 1 m\nh\n");
    // A trailing MoveTo is kept (it adds an operator but no segment).
    EXPECT_EQ(ops({MoveTo{{1, 1}}, LineTo{{2, 2}}, MoveTo{{7, 7}}}), "1 1 m\n2 2 l\n7 7 m\n");
}

TEST(PdfPath, QuadraticsBecomeCubics) {
    // Controls at two thirds of the way from each end to (3, 3).
    EXPECT_EQ(ops({MoveTo{{0, 0}}, QuadTo{{3, 3}, {6, 0}}}), "0 0 m\n2 2 4 2 6 0 c\n");
    // Without a subpath the curve starts at (0, 0) too.
    EXPECT_EQ(ops({QuadTo{{0, 3}, {3, 3}}}), "0 0 m\n0 2 1 3 3 3 c\n");
    EXPECT_EQ(ops({MoveTo{{1, 2}}, CubicTo{{3, 4}, {5, 6}, {7, 8}}, Close{}}),
              "1 2 m\n3 4 5 6 7 8 c\nh\n");
}

TEST(PdfPath, SummaryCountsOperatorsAndFiniteness) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(pdf::summarize_path({MoveTo{{1, 1}}}).drawable());
    EXPECT_FALSE(pdf::summarize_path({}).drawable());
    EXPECT_TRUE(pdf::summarize_path({MoveTo{{1, 1}}, Close{}}).drawable());
    EXPECT_FALSE(pdf::summarize_path({MoveTo{{0, 0}}, LineTo{{nan, 1}}}).drawable());
    // Finite as a 64-bit value, infinite as a 32-bit one.
    EXPECT_FALSE(pdf::summarize_path({MoveTo{{0, 0}}, LineTo{{1e300, 1}}}).drawable());
    const pdf::PathSummary s =
        pdf::summarize_path({MoveTo{{-1, 2}}, LineTo{{4, -3}}, QuadTo{{9, 9}, {0, 0}}});
    EXPECT_EQ(s.ops, 3u);
    EXPECT_EQ(s.min_x, -1.0f);
    EXPECT_EQ(s.min_y, -3.0f);
    // The raised quadratic's controls: (4, -3) + 2/3 ((9, 9) - (4, -3)) and 2/3 (9, 9).
    EXPECT_EQ(s.max_x, static_cast<float>(4.0 + 2.0 / 3.0 * 5.0));
    EXPECT_EQ(s.max_y, 6.0f);
}

std::string real(float v) {
    std::string out;
    pdf::append_real(out, v);
    return out;
}

TEST(PdfNumber, ShortestFixedNotationForThirtyTwoBits) {
    EXPECT_EQ(real(0.1f), "0.1");
    EXPECT_EQ(real(1.0f / 3.0f), "0.33333334");
    EXPECT_EQ(real(-2.5f), "-2.5");
    EXPECT_EQ(real(640.0f), "640");
    EXPECT_EQ(real(-0.0f), "0");
    EXPECT_EQ(real(3e8f), "300000000");  // shortest digits, then zeros
    EXPECT_EQ(real(std::numeric_limits<float>::quiet_NaN()), "0");
    // No exponent notation at either end of the range, and the text reads back.
    for (const float v : {1e-40f, 1e9f, -1e9f, 1.17549435e-38f, 123456789.0f, 1e-7f}) {
        const std::string text = real(v);
        EXPECT_EQ(text.find_first_of("eE"), std::string::npos) << text;
        EXPECT_EQ(std::strtof(text.c_str(), nullptr), v) << text;
    }
}

TEST(PdfNumber, MagnitudesBeyondTheBoundWriteTheBound) {
    // Integral values are read as integers: none may leave the 32-bit range.
    EXPECT_EQ(real(3e38f), "1000000000");
    EXPECT_EQ(real(-1e19f), "-1000000000");
    EXPECT_EQ(real(std::nextafter(1e9f, 2e9f)), "1000000000");
    EXPECT_EQ(real(std::numeric_limits<float>::infinity()), "0");
}

TEST(PdfNumber, MessageDecimalsAreShortestForSixtyFourBits) {
    EXPECT_EQ(pdf::format_decimal(0.0), "0");
    EXPECT_EQ(pdf::format_decimal(-1.0), "-1");
    EXPECT_EQ(pdf::format_decimal(0.1), "0.1");
    EXPECT_EQ(pdf::format_decimal(std::nan("")), "NaN");
    EXPECT_EQ(pdf::format_decimal(-INFINITY), "-inf");
    EXPECT_EQ(pdf::format_decimal(1e300), "1" + std::string(300, '0'));
    EXPECT_EQ(pdf::format_decimal(1e-50), "0." + std::string(49, '0') + "1");
}

}  // namespace
}  // namespace corvanth
