// The scan converter's and stroker's internal rules: cover from the left of
// a region, exact cancelling of reversed edges, strokes that do not depend
// on the direction of their path, and band lists that draw what a full walk
// draws.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "coverage.hpp"
#include "fill_edges.hpp"
#include "path_layout.hpp"
#include "raster_path.hpp"
#include "stroker.hpp"

namespace corvanth::raster {
namespace {

// Coverage bytes of a region after the accumulation, row by row.
std::vector<int> sweep_all(CoverageAccumulator& acc, FillRule rule) {
    std::vector<int> out(std::size_t(acc.width()) * acc.height(), 0);
    const int w = acc.width();
    acc.sweep(
        rule,
        [&](int y, int x, int n, const std::uint8_t* c) {
            for (int i = 0; i < n; ++i) out[std::size_t(y) * w + x + i] = c[i];
        },
        [&](int y, int x, int n, std::uint8_t c) {
            for (int i = 0; i < n; ++i) out[std::size_t(y) * w + x + i] = c;
        });
    return out;
}

TEST(Coverage, EdgesLeftOfTheRegionAddTheirCover) {
    // A rectangle from x = -1e7 to 4.5 over rows 2..6: columns 0..3 full,
    // column 4 half, the rest empty; its left edge lies far outside.
    CoverageAccumulator acc;
    acc.reset(10, 8);
    const double pts[4][2] = {{-1e7, 2}, {4.5, 2}, {4.5, 6}, {-1e7, 6}};
    for (int i = 0; i < 4; ++i)
        acc.add_line(pts[i][0], pts[i][1], pts[(i + 1) % 4][0], pts[(i + 1) % 4][1]);
    const std::vector<int> cov = sweep_all(acc, FillRule::NonZero);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x) {
            const int want = y < 2 || y >= 6 ? 0 : x < 4 ? 255 : x == 4 ? 128 : 0;
            ASSERT_EQ(cov[y * 10 + x], want) << x << ", " << y;
        }
}

TEST(Coverage, AnEdgeAndItsReverseLeaveNothing) {
    CoverageAccumulator acc;
    acc.reset(16, 16);
    acc.add_line(1.3, 0.7, 14.2, 15.1);
    acc.add_line(14.2, 15.1, 1.3, 0.7);
    acc.add_line(std::nan(""), 1, 3, 4);  // ignored
    for (int v : sweep_all(acc, FillRule::NonZero)) ASSERT_EQ(v, 0);
    // The accumulator is clean for the next use.
    acc.reset(16, 16);
    for (int v : sweep_all(acc, FillRule::NonZero)) ASSERT_EQ(v, 0);
}

RasterPath noisy_polyline(bool reversed) {
    std::vector<FPoint> pts;
    for (int i = 0; i < 400; ++i)
        pts.push_back({4.0f + i * 0.15f, 30.0f + 20.0f * std::sin(i * 1.7f) * std::cos(i * 0.05f)});
    if (reversed) std::reverse(pts.begin(), pts.end());
    PathBuilder b;
    b.move_to(pts[0].x, pts[0].y);
    for (std::size_t i = 1; i < pts.size(); ++i) b.line_to(pts[i].x, pts[i].y);
    return *b.finish();
}

std::vector<int> stroke_coverage(const RasterPath& path, LineJoin join, LineCap cap,
                                 const std::vector<std::uint32_t>* verbs = nullptr) {
    CoverageAccumulator acc;
    acc.reset(70, 60);
    RasterStroke stroke;
    stroke.width = 2.5f;
    stroke.join = join;
    stroke.cap = cap;
    const PathLayout layout = layout_of(path);
    if (verbs)
        add_stroke_listed(acc, path, layout, stroke, Affine{}, *verbs);
    else
        add_stroke(acc, path, layout, stroke, Affine{});
    return sweep_all(acc, FillRule::NonZero);
}

// A polygon's edges, closed.
void add_polygon(CoverageAccumulator& acc, const std::vector<std::array<double, 2>>& pts) {
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const auto& a = pts[i];
        const auto& b = pts[(i + 1) % pts.size()];
        acc.add_line(a[0], a[1], b[0], b[1]);
    }
}

// A slanted stem from (2.3, 1.4) to (5.7, 13.6), 2.6 px wide.
std::vector<std::array<double, 2>> stem(double y0, double y1) {
    const auto x = [](double y) { return 2.3 + (y - 1.4) * (3.4 / 12.2); };
    return {{x(y0), y0}, {x(y0) + 2.6, y0}, {x(y1) + 2.6, y1}, {x(y1), y1}};
}

TEST(Coverage, OverlappingShapesCutWhereTheyMeetAreCoveredOnce) {
    // The stem whole, and as two pieces overlapping from y = 5.2 to 9.9,
    // each cut at 7.35 (a fraction of a row): the same coverage, where
    // the pieces uncut cover the overlap's edge pixels twice over.
    CoverageAccumulator acc;
    acc.reset(10, 16);
    add_polygon(acc, stem(1.4, 13.6));
    const std::vector<int> whole = sweep_all(acc, FillRule::NonZero);
    acc.reset(10, 16);
    acc.cut_to(0, 0, 10, 7.35);
    add_polygon(acc, stem(1.4, 9.9));
    acc.cut_to(0, 7.35, 10, 16);
    add_polygon(acc, stem(5.2, 13.6));
    const std::vector<int> pieces = sweep_all(acc, FillRule::NonZero);
    for (std::size_t i = 0; i < whole.size(); ++i) ASSERT_NEAR(pieces[i], whole[i], 1) << i;
    acc.reset(10, 16);
    add_polygon(acc, stem(1.4, 9.9));
    add_polygon(acc, stem(5.2, 13.6));
    EXPECT_NE(sweep_all(acc, FillRule::NonZero), whole);
}

TEST(Coverage, ACutBoxKeepsOnlyWhatLiesInside) {
    // A rectangle (1.5, 1.5)-(8.5, 6.5) cut to x 3.25..6.75 and y 2..9:
    // the columns beside the box are empty, the partial ones a quarter.
    CoverageAccumulator acc;
    acc.reset(10, 8);
    acc.cut_to(3.25, 2, 6.75, 9);
    add_polygon(acc, {{1.5, 1.5}, {8.5, 1.5}, {8.5, 6.5}, {1.5, 6.5}});
    const std::vector<int> cov = sweep_all(acc, FillRule::NonZero);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x) {
            const double row = y < 2 ? 0 : y < 6 ? 1 : y == 6 ? 0.5 : 0;
            const double column = x < 3 || x > 6 ? 0 : x == 3 || x == 6 ? 0.75 : 1;
            ASSERT_NEAR(cov[y * 10 + x], row * column * 255, 1) << x << ", " << y;
        }
    // A reset forgets the box.
    acc.reset(10, 8);
    add_polygon(acc, {{1.5, 1.5}, {8.5, 1.5}, {8.5, 6.5}, {1.5, 6.5}});
    EXPECT_EQ(sweep_all(acc, FillRule::NonZero)[1 * 10 + 1], 64);
}

TEST(Stroker, ADenseStrokeDoesNotDependOnItsDirection) {
    for (LineJoin join : {LineJoin::Miter, LineJoin::Round, LineJoin::Bevel})
        for (LineCap cap : {LineCap::Butt, LineCap::Round, LineCap::Square}) {
            const std::vector<int> forward = stroke_coverage(noisy_polyline(false), join, cap);
            const std::vector<int> backward = stroke_coverage(noisy_polyline(true), join, cap);
            int worst = 0, drawn = 0;
            for (std::size_t i = 0; i < forward.size(); ++i) {
                worst = std::max(worst, std::abs(forward[i] - backward[i]));
                drawn += forward[i] > 0;
            }
            EXPECT_GT(drawn, 500);
            EXPECT_LE(worst, 1) << int(join) << " " << int(cap);
        }
}

TEST(Stroker, ListedVerbsDrawWhatTheWholePathDraws) {
    const RasterPath path = noisy_polyline(false);
    std::vector<std::uint32_t> all;
    for (std::uint32_t v = 0; v < path.verbs.size(); ++v) all.push_back(v);
    for (LineJoin join : {LineJoin::Miter, LineJoin::Round})
        EXPECT_EQ(stroke_coverage(path, join, LineCap::Round, &all),
                  stroke_coverage(path, join, LineCap::Round));
}

}  // namespace
}  // namespace corvanth::raster
