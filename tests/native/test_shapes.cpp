// Clip shapes: the rectangle's five elements and the circle's arc rule.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "shapes.hpp"

using namespace corvanth;

TEST(Rectangle, FiveElementsInOrder) {
    PathData p = rectangle_path(1, 2, 10, 20);
    ASSERT_EQ(p.size(), 5u);
    EXPECT_EQ(std::get<MoveTo>(p[0]).p, (Point{1, 2}));
    EXPECT_EQ(std::get<LineTo>(p[1]).p, (Point{11, 2}));
    EXPECT_EQ(std::get<LineTo>(p[2]).p, (Point{11, 22}));
    EXPECT_EQ(std::get<LineTo>(p[3]).p, (Point{1, 22}));
    EXPECT_TRUE(std::holds_alternative<Close>(p[4]));
}

TEST(Circle, FourArcsBelowThresholdStartingAtRightmostPoint) {
    PathData p = circle_path(10, 20, 5);
    ASSERT_EQ(p.size(), 6u);  // MoveTo, 4 arcs, Close
    EXPECT_EQ(std::get<MoveTo>(p[0]).p, (Point{15, 20}));
    // y down: the first arc runs clockwise on the page to the bottom point.
    const CubicTo first = std::get<CubicTo>(p[1]);
    EXPECT_NEAR(first.p.x, 10, 1e-12);
    EXPECT_NEAR(first.p.y, 25, 1e-12);
    EXPECT_NEAR(first.c1.x, 15, 1e-12);
    EXPECT_NEAR(first.c1.y, 20 + 5 * 0.551915024494, 1e-12);
    // The last arc ends exactly where the path began.
    const CubicTo last = std::get<CubicTo>(p[4]);
    EXPECT_EQ(last.p, (Point{15, 20}));
    EXPECT_TRUE(std::holds_alternative<Close>(p.back()));
}

TEST(Circle, ArcCountAroundTheThreshold) {
    const double threshold = 0.05 * 5099.959200326397;
    EXPECT_EQ(circle_arcs(std::nextafter(threshold, 0.0)).count, 4u);
    const CircleArcs big = circle_arcs(threshold);
    // n = ceil((1.1163 * s)^(1/6)) with s = 5099.959...: 5699.1^(1/6) = 4.23..., so 5.
    EXPECT_EQ(big.count, 5u);
    EXPECT_NEAR(big.arm, 4.0 / 3.0 * std::tan(std::numbers::pi / 10), 1e-15);
    PathData p = circle_path(0, 0, threshold);
    EXPECT_EQ(p.size(), 7u);
    EXPECT_TRUE(std::holds_alternative<Close>(p.back()));
}

TEST(Circle, NegativeRadiusUsesItsMagnitudeForTheArcCount) {
    EXPECT_EQ(circle_arcs(-1e6).count, circle_arcs(1e6).count);
}

TEST(Circle, ArcCountIsCappedAndNonFiniteRadiusIsEmpty) {
    EXPECT_EQ(circle_arcs(1e30).count, kMaxCircleArcs);
    EXPECT_EQ(circle_path(0, 0, 1e300).size(), kMaxCircleArcs + 2);
    EXPECT_TRUE(circle_path(0, 0, INFINITY).empty());
    EXPECT_TRUE(circle_path(0, 0, NAN).empty());
}
