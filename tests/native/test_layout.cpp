// Internal rules of the layout library that the Python surface cannot reach:
// empty track lists, the step rule on its own, and fixed-point formatting
// at the extremes of the double range.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "fixed_point.hpp"
#include "ticks.hpp"
#include "tracks.hpp"

namespace corvanth {
namespace {

TEST(Tracks, NoTracksGiveEmptyLists) {
    const Tracks t = tracks(0, std::nullopt, 100, 10);
    EXPECT_TRUE(t.sizes.empty());
    EXPECT_TRUE(t.offsets.empty());
}

TEST(Tracks, GapsWiderThanTheTotalLeaveEmptyTracksAtFixedSpacing) {
    const Tracks t = tracks(3, std::vector<double>{1, 2, 3}, 10, 20);
    ASSERT_EQ(t.sizes.size(), 3u);
    for (double size : t.sizes) EXPECT_EQ(size, 0.0);
    EXPECT_EQ(t.offsets, (std::vector<double>{0, 20, 40}));
}

TEST(Tracks, RatiosShareWhatTheGapsLeave) {
    const Tracks t = tracks(3, std::vector<double>{1, 2, 1}, 100, 10);
    EXPECT_EQ(t.sizes, (std::vector<double>{20, 40, 20}));
    EXPECT_EQ(t.offsets, (std::vector<double>{0, 30, 80}));
}

TEST(NiceStep, FirstCandidateThatFits) {
    EXPECT_DOUBLE_EQ(nice_step(1, 7), 0.2);      // base 0.1: 10 intervals > 6, 5 fit
    EXPECT_DOUBLE_EQ(nice_step(0.03, 2), 0.05);  // base 0.01: only 5 x base leaves one interval
    EXPECT_DOUBLE_EQ(nice_step(2.5, 2), 2.5);
    EXPECT_DOUBLE_EQ(nice_step(0.6, 7), 0.1);    // none of 1, 2, 2.5, 5 x 0.01 fits: 10 x base
}

TEST(FixedPoint, ExtremesFitAndNonFiniteValuesAreNamed) {
    const double largest = std::numeric_limits<double>::max();
    const std::string text = format_fixed(-largest, 17);
    EXPECT_EQ(text.size(), 1 + 309 + 1 + 17u);
    EXPECT_EQ(text.substr(0, 6), "-17976");
    EXPECT_EQ(format_fixed(std::nan(""), 3), "NaN");
    EXPECT_EQ(format_fixed(-std::numeric_limits<double>::infinity(), 3), "-inf");
    EXPECT_EQ(format_fixed(0.125, 2), "0.12");  // an exact tie rounds to even, as printf does
    EXPECT_EQ(format_fixed(5e-324, 17), "0.00000000000000000");
}

}  // namespace
}  // namespace corvanth
