// Marker shapes from their codes, and the paint of the two marker calls.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "markers.hpp"
#include "printers.hpp"

namespace corvanth {
namespace {

// Every point of the path in order (the end point for curves), Close as NaN.
std::vector<Point> corners(const PathData& path) {
    // Each move, line or cubic adds its end point. Any other element, Close included, adds no
    // point.
    std::vector<Point> out;
    for (const PathElement& e : path) {
        if (auto* m = std::get_if<MoveTo>(&e)) out.push_back(m->p);
        else if (auto* l = std::get_if<LineTo>(&e)) out.push_back(l->p);
        else if (auto* c = std::get_if<CubicTo>(&e)) out.push_back(c->p);
    }
    return out;
}

// Each entry is the variant index, so these expectations follow PathElement's alternative order: 0
// for a move, 1 for a line, 3 for a cubic, 4 for a close.
std::vector<std::size_t> kinds(const PathData& path) {
    std::vector<std::size_t> out;
    for (const PathElement& e : path) out.push_back(e.index());
    return out;
}

using Points = std::vector<Point>;
using Kinds = std::vector<std::size_t>;

TEST(MarkerShape, PolygonsAndStrokesForDiameterTen) {
    const double r = 5;
    // "+" and "x" are two separate open strokes, each a move and a line, with no close.
    EXPECT_EQ(corners(marker_shape("+", r)), (Points{{-5, 0}, {5, 0}, {0, -5}, {0, 5}}));
    EXPECT_EQ(kinds(marker_shape("+", r)), (Kinds{0, 1, 0, 1}));
    EXPECT_EQ(corners(marker_shape("x", r)), (Points{{-5, -5}, {5, 5}, {-5, 5}, {5, -5}}));
    EXPECT_EQ(kinds(marker_shape("x", r)), (Kinds{0, 1, 0, 1}));
    EXPECT_EQ(corners(marker_shape("s", r)), (Points{{-5, -5}, {5, -5}, {5, 5}, {-5, 5}}));
    EXPECT_EQ(kinds(marker_shape("s", r)), (Kinds{0, 1, 1, 1, 4}));
    // At r = 5 the diamond's half-width is 4 against a half-height of 5.
    EXPECT_EQ(corners(marker_shape("D", r)), (Points{{0, -5}, {4, 0}, {0, 5}, {-4, 0}}));
    EXPECT_EQ(kinds(marker_shape("D", r)), (Kinds{0, 1, 1, 1, 4}));
    // Apex up at (0, -5), base at y = 4 from x = -4.75 to 4.75.
    EXPECT_EQ(corners(marker_shape("^", r)), (Points{{0, -5}, {4.75, 4}, {-4.75, 4}}));
    // The triangles close after three corners; "v" mirrors "^" in y.
    EXPECT_EQ(kinds(marker_shape("^", r)), (Kinds{0, 1, 1, 4}));
    EXPECT_EQ(corners(marker_shape("v", r)), (Points{{0, 5}, {-4.75, -4}, {4.75, -4}}));
    EXPECT_EQ(kinds(marker_shape("v", r)), (Kinds{0, 1, 1, 4}));
}

TEST(MarkerShape, EveryOtherCodeIsTheCircle) {
    // This includes the empty code, doubled and capital letters, and a non-ASCII byte string.
    for (const char* code : {"o", "d", "*", "", "ss", "S", "++", "X", "\xc3\xa9"}) {
        const PathData path = marker_shape(code, 5);
        EXPECT_EQ(kinds(path), (Kinds{0, 3, 3, 3, 3, 4})) << code;
        // Clockwise on a y-down page from the rightmost point.
        const Points p = corners(path);
        // The path is five points: the start and four arc ends. The close adds none. The second
        // point, (0, 5), lies below the start on a y-down page, which makes the circle clockwise.
        ASSERT_EQ(p.size(), 5u);
        EXPECT_EQ(p[0], (Point{5, 0}));
        EXPECT_NEAR(p[1].x, 0, 1e-12);
        EXPECT_NEAR(p[1].y, 5, 1e-12);
        EXPECT_NEAR(p[2].x, -5, 1e-12);
        EXPECT_EQ(p[4], (Point{5, 0}));
    }
}

TEST(MarkerShape, CircleArmLengthAndArcCountAtToleranceTwoTenths) {
    const PathData small = marker_shape("o", 10);
    const CubicTo arc = std::get<CubicTo>(small[1]);
    // The first arc's first control point is at (r, k r).
    EXPECT_DOUBLE_EQ(arc.c1.y, 10 * 0.551915024494);  // (r, k r) for the first arc
    // Four arcs while r / 0.2 < 5099.959200326397, i.e. diameter below ~2039.98.
    EXPECT_EQ(marker_shape("o", 2039.0 / 2).size(), 6u);
    // ceil((1.1163 * 1020.5 / 0.2)^(1/6)) = 5 arcs; the clip tolerance would give 7.
    const PathData larger = marker_shape("o", 2041.0 / 2);
    // A diameter of 2041 takes five arcs: a move, five cubics and a close, seven elements.
    EXPECT_EQ(larger.size(), 7u);
    const CubicTo first = std::get<CubicTo>(larger[1]);
    // For n arcs the arm is 4/3 tan(π / (2n)), which for n = 5 is tan(π / 10).
    const double k = 4.0 / 3.0 * std::tan(M_PI / 10);
    EXPECT_NEAR(first.c1.y, 1020.5 * k, 1e-9);
}

TEST(MarkerShape, CircleArcCountIsCappedAndNonFiniteRadiusIsEmpty) {
    // At most 1024 arcs, plus the move and the close.
    EXPECT_LE(marker_shape("o", 1e300).size(), 1026u);
    EXPECT_TRUE(marker_shape("o", INFINITY).empty());
    EXPECT_TRUE(marker_shape("o", NAN).empty());
    // A negative radius is kept as given and still gives four arcs.
    EXPECT_EQ(marker_shape("o", -3).size(), 6u);  // stored as given: MoveTo(-3, 0)
}

// The default mapping leaves points unchanged: xs {1, 2} and ys {3, 4} come out as (1, 3) and (2,
// 4).
const DeviceMapping kIdentity{};
const Color kFill{10, 20, 30, 255};
const Color kEdge{200, 0, 0, 255};

MarkersNode uniform(const char* code, std::optional<Color> edge, double edge_width) {
    // Every node here has two points, a size of 10 and kFill, with only the edge colour and width
    // varying.
    MarkerStyle style{code, 10.0, edge, edge_width};
    return build_markers_node(std::vector<double>{1, 2}, std::vector<double>{3, 4}, kIdentity,
                              style, kFill);
}

TEST(MarkersXform, OpenStrokeCodesAreStrokedAtLeastOneWide) {
    struct Case {
        const char* code;
        std::optional<Color> edge;
        double width, expected_width;
        Color expected_color;
    };
    // For open codes the stroke width is at least 1: 0.5, 0.2, NaN and -2 all become 1, while 3
    // stays 3. With no edge colour the stroke takes the fill colour.
    for (const Case& c : {Case{"+", kEdge, 0.5, 1.0, kEdge}, Case{"+", kEdge, 3.0, 3.0, kEdge},
                          Case{"x", std::nullopt, 0.2, 1.0, kFill},
                          Case{"x", kEdge, NAN, 1.0, kEdge}, Case{"+", kEdge, -2, 1.0, kEdge}}) {
        const MarkersNode node = uniform(c.code, c.edge, c.width);
        EXPECT_FALSE(node.fill.has_value()) << c.code;
        ASSERT_TRUE(node.stroke.has_value());
        EXPECT_EQ(node.stroke->width, c.expected_width) << c.code << " " << c.width;
        EXPECT_EQ(node.stroke->color, c.expected_color);
        EXPECT_EQ(node.stroke->cap, LineCap::Round);
        EXPECT_EQ(node.stroke->join, LineJoin::Round);
        EXPECT_FALSE(node.stroke->dash.has_value());
        EXPECT_FALSE(node.colors.has_value());
    }
}

TEST(MarkersXform, FilledCodesStrokeOnlyWithAnEdgeColourAtItsExactWidth) {
    // A filled code is stroked only when it has an edge colour. Its width, even below 1, is kept
    // exactly.
    const MarkersNode plain = uniform("s", std::nullopt, 0.5);
    EXPECT_EQ(plain.fill, kFill);
    EXPECT_FALSE(plain.stroke.has_value());
    const MarkersNode edged = uniform("s", kEdge, 0.5);
    EXPECT_EQ(edged.fill, kFill);
    ASSERT_TRUE(edged.stroke.has_value());
    EXPECT_EQ(edged.stroke->width, 0.5);
    EXPECT_EQ(edged.stroke->color, kEdge);
    EXPECT_EQ(edged.points, (std::vector<Point>{{1, 3}, {2, 4}}));
}

TEST(MarkersXform, PointsAreMappedAndUnusableOnesDropped) {
    DeviceMapping mapping;
    mapping.x_scale = ScaleFn::parse("log");
    mapping.ax = 10;
    mapping.bx = 1;
    mapping.ay = -2;
    mapping.by = 100;
    const double nan = NAN;
    MarkerStyle style{"o", 4.0, std::nullopt, 1.0};
    // x maps to 1 + 10 log10(x) and y to 100 - 2y. x = 0 gives NaN and is dropped, as is the pair
    // with NaN y. That leaves (1, 90), (21, 84) and (31, 82). The sixth y has no x and is unused.
    const MarkersNode node =
        build_markers_node(std::vector<double>{1, 0, 10, 100, 1000},
                           std::vector<double>{5, 6, nan, 8, 9, 10}, mapping, style, kFill);
    EXPECT_EQ(node.points, (std::vector<Point>{{1, 90}, {21, 84}, {31, 82}}));
    const MarkersNode empty = build_markers_node(std::vector<double>{nan},
                                                 std::vector<double>{1}, mapping, style, kFill);
    EXPECT_TRUE(empty.points.empty());
    // When every point is dropped, the uniform call still keeps its fill.
    EXPECT_EQ(empty.fill, kFill);
}

TEST(MarkersXformColored, ColoursAreDroppedWithTheirPoints) {
    DeviceMapping mapping;
    mapping.x_scale = ScaleFn::parse("log");
    const std::vector<Color> colors{{1, 0, 0, 255}, {2, 0, 0, 255}, {3, 0, 0, 255}};
    MarkerStyle style{"+", 6.0, std::nullopt, 1.0};
    // x = 0 is dropped with colour 1. x = 1000 has no colour (there are only three) and is dropped
    // too, leaving the points from 10 and 100.
    const MarkersNode node = build_colored_markers_node(
        std::vector<double>{0, 10, 100, 1000}, std::vector<double>{1, 2, 3, 4}, mapping, style,
        colors);
    EXPECT_EQ(node.points, (std::vector<Point>{{1, 2}, {2, 3}}));
    ASSERT_TRUE(node.colors.has_value());
    EXPECT_EQ(*node.colors, (std::vector<Color>{{2, 0, 0, 255}, {3, 0, 0, 255}}));
    // "+" encloses no area: not filled, but stroked in each point's colour
    // (the node's stroke colour stands for the first), at least 1 wide.
    EXPECT_FALSE(node.fill.has_value());
    ASSERT_TRUE(node.stroke.has_value());
    // The node's stroke colour is the first surviving point's colour, and colors_stroke marks the
    // stroke as per point.
    EXPECT_EQ(node.stroke->color, (Color{2, 0, 0, 255}));
    EXPECT_EQ(node.stroke->width, 1.0);
    EXPECT_EQ(node.stroke->cap, LineCap::Round);
    EXPECT_EQ(node.stroke->join, LineJoin::Round);
    EXPECT_TRUE(node.colors_stroke);
}

TEST(MarkersXformColored, OpenShapesWithAnEdgeColourAreStrokedInIt) {
    const std::vector<Color> colors{{1, 0, 0, 255}};
    const Color edge{0, 0, 9, 255};
    for (const double width : {0.5, 3.0, std::nan("")}) {
        MarkerStyle style{"x", 6.0, edge, width};
        const MarkersNode node = build_colored_markers_node(
            std::vector<double>{1}, std::vector<double>{1}, DeviceMapping{}, style, colors);
        EXPECT_FALSE(node.fill.has_value());
        ASSERT_TRUE(node.stroke.has_value());
        EXPECT_EQ(node.stroke->color, edge);
        // Only widths of at least 1 are kept. 0.5 and NaN become 1, and the edge colour replaces
        // the per-point colours.
        EXPECT_EQ(node.stroke->width, width == 3.0 ? 3.0 : 1.0);
        EXPECT_FALSE(node.colors_stroke);
    }
    // No point survives and no edge colour: nothing to stroke with.
    MarkerStyle style{"+", 6.0, std::nullopt, 1.0};
    // With nothing to fill or stroke in, neither paint is set.
    const MarkersNode empty = build_colored_markers_node(
        std::vector<double>{std::nan("")}, std::vector<double>{1}, DeviceMapping{}, style, colors);
    EXPECT_FALSE(empty.fill.has_value());
    EXPECT_FALSE(empty.stroke.has_value());
}

// Points are mapped and kept a block at a time; drops at and around the
// block edges must keep the order and, in the coloured call, the pairing
// of points and colours.
TEST(MarkersXformColored, ManyPointsKeepOrderAndColoursAcrossBlocks) {
    std::mt19937_64 rng(4);
    std::uniform_real_distribution<double> value(-1.0, 100.0);
    const std::size_t n = 3000;
    std::vector<double> xs(n), ys(n);
    std::vector<Color> colors(n);
    for (std::size_t i = 0; i < n; ++i) {
        xs[i] = value(rng);  // about 1 in 100 is not positive: dropped on the log x axis
        ys[i] = value(rng);
        // The colour encodes the index in its low two bytes, so any shift in the pairing of points
        // and colours shows.
        colors[i] = Color{std::uint8_t(i), std::uint8_t(i >> 8), 7, 255};
    }
    // NaN ys around indices 512 and 1024 and at both ends drop points at the block edges.
    for (std::size_t i : {0, 511, 512, 513, 1023, 1024, 2999}) ys[i] = NAN;
    for (const char* x_scale : {"log", "linear"}) {
        DeviceMapping mapping;
        mapping.x_scale = ScaleFn::parse(x_scale);
        mapping.ax = 3.0;
        mapping.bx = -2.0;
        mapping.ay = -0.5;
        mapping.by = 400.0;
        std::vector<Point> want_points;
        std::vector<Color> want_colors;
        // The expected result uses the one-value scale and the affine map, stopping where the
        // shortened colour list ends.
        for (std::size_t i = 0; i < n - 5; ++i) {  // colours run out 5 early
            const Point p{-2.0 + 3.0 * mapping.x_scale(xs[i]), 400.0 + -0.5 * ys[i]};
            if (std::isfinite(p.x) && std::isfinite(p.y)) {
                want_points.push_back(p);
                want_colors.push_back(colors[i]);
            }
        }
        MarkerStyle style{"o", 3.0, std::nullopt, 1.0};
        const MarkersNode node = build_colored_markers_node(
            xs, ys, mapping, style, std::span<const Color>(colors).first(n - 5));
        EXPECT_EQ(node.points, want_points) << x_scale;
        ASSERT_TRUE(node.colors.has_value());
        EXPECT_EQ(*node.colors, want_colors) << x_scale;
        // The fill is the first surviving point's colour.
        EXPECT_EQ(node.fill, want_colors.front());
        // The uniform call keeps the same points (all n of them are mapped).
        std::vector<Point> all_points;
        // The uniform call is not limited by the colours, so all n inputs are mapped.
        for (std::size_t i = 0; i < n; ++i) {
            const Point p{-2.0 + 3.0 * mapping.x_scale(xs[i]), 400.0 + -0.5 * ys[i]};
            if (std::isfinite(p.x) && std::isfinite(p.y)) all_points.push_back(p);
        }
        EXPECT_EQ(build_markers_node(xs, ys, mapping, style, kFill).points, all_points) << x_scale;
    }
}

TEST(MarkersXformColored, NoFillWhenNoPointSurvives) {
    const double nan = NAN;
    MarkerStyle style{"s", 6.0, kEdge, 0.25};
    const MarkersNode node = build_colored_markers_node(
        std::vector<double>{nan, 1}, std::vector<double>{1, nan}, kIdentity, style,
        std::vector<Color>{{1, 1, 1, 1}, {2, 2, 2, 2}});
    // Both points are dropped. The colour list is kept but empty, and with no colour left there is
    // no fill.
    EXPECT_TRUE(node.points.empty());
    ASSERT_TRUE(node.colors.has_value());
    EXPECT_TRUE(node.colors->empty());
    EXPECT_FALSE(node.fill.has_value());
    // The edge colour still gives a stroke, and the filled code keeps its width of 0.25 unchanged.
    ASSERT_TRUE(node.stroke.has_value());
    EXPECT_EQ(node.stroke->width, 0.25);
}

}  // namespace
}  // namespace corvanth
