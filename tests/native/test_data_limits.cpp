// The grid allocation limit at its boundary and the bin index rule on
// degenerate widths: rules the Python tests cannot reach without allocating
// gigabytes or building inputs the surface never passes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <variant>
#include <vector>

#include "alloc_guard.hpp"
#include "contour_stitch.hpp"
#include "histogram.hpp"

using namespace corvanth::data;

TEST(AllocationLimit, RefusesOnlyAbove4e9Bytes) {
    EXPECT_FALSE(check_allocation("hist2d", "a", 4e9).has_value());
    const auto refusal = check_allocation("hist2d", "50000 x 10001 bins", 50000.0 * 10001 * 8);
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(refusal->kind, RefusalKind::AllocationLimit);
    EXPECT_EQ(refusal->message,
              "hist2d would allocate 50000 x 10001 bins (4.0 GB, limit 4 GB); reduce the "
              "resolution or the bin count");
    EXPECT_TRUE(check_allocation("x", "y", std::nextafter(4e9, 5e9)).has_value());
}

TEST(EqualWidthBin, DegenerateWidthsGiveTheLastBin) {
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(equal_width_bin(1.0, 1.0, 0.0, 7), 6u);   // 0 / 0
    EXPECT_EQ(equal_width_bin(2.0, 1.0, 0.0, 7), 6u);   // x / 0
    EXPECT_EQ(equal_width_bin(1e308, -1e308, inf, 3), 2u);  // inf / inf
    EXPECT_EQ(equal_width_bin(0.5, 0.0, 0.25, 4), 2u);
    EXPECT_EQ(equal_width_bin(1.0, 0.0, 0.25, 4), 3u);  // the upper bound: last bin
}

TEST(Histogram, HugeSpanNeverConvertsANaNIndex) {
    const std::vector<double> values = {-1e308, 0.0, 1e308};
    const auto outcome = histogram(values, 4, std::nullopt, false);
    const auto* hist = std::get_if<Histogram>(&outcome);
    ASSERT_NE(hist, nullptr);
    double total = 0.0;
    for (double c : hist->counts) total += c;
    EXPECT_EQ(total, 3.0);
}

TEST(Stitching, SegmentsSharingNoEdgeStayApartInOrder) {
    const std::vector<IsoSeg> segments = {
        {0, 0, 1, 1, 10, 11},
        {5, 5, 6, 6, 20, 21},
    };
    const auto lines = stitch_segments(segments, 4);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_FALSE(lines[0].closed);
    EXPECT_EQ(lines[0].points.size(), 2u);
    EXPECT_EQ(lines[1].points[0].x, 5.0);
}
