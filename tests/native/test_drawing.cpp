// Node contents built by the general drawing calls.
#include <gtest/gtest.h>

#include <cmath>

#include "drawing.hpp"

using namespace corvanth;

namespace {

const Color kBlack{0, 0, 0, 255};

StrokeStyle black_stroke() {
    StrokeStyle s;
    s.color = kBlack;
    return s;
}

Bytes pixels(std::initializer_list<std::uint8_t> values) { return Bytes(values); }

}  // namespace

TEST(AddPath, EmptyPointsGiveAnEmptyPathEvenWhenClosed) {
    // Passing closed = true with no points must not add a lone close element.
    PathNode node = build_path_node({}, black_stroke(), kBlack, true, "nonzero");
    EXPECT_TRUE(node.path.empty());
}

// Three points plus closing give a MoveTo, two LineTo and a close, checked by their variant
// indices 0, 1, 1 and 4. A nullopt fill leaves the node without fill while the stroke is kept.
TEST(AddPath, ClosedTriangleElements) {
    PathNode node = build_path_node({{0, 0}, {1, 0}, {1, 1}}, black_stroke(), std::nullopt, true,
                                    "nonzero");
    ASSERT_EQ(node.path.size(), 4u);
    EXPECT_EQ(node.path[0].index(), 0u);
    EXPECT_EQ(node.path[1].index(), 1u);
    EXPECT_EQ(node.path[2].index(), 1u);
    EXPECT_EQ(node.path[3].index(), 4u);
    EXPECT_FALSE(node.fill.has_value());
    ASSERT_TRUE(node.stroke.has_value());
}

struct StyleCase {
    const char* cap;
    const char* join;
    const char* rule;
    LineCap want_cap;
    LineJoin want_join;
    FillRule want_rule;
};

class StyleStrings : public ::testing::TestWithParam<StyleCase> {};

// Only the exact lowercase names are recognised. Any other string, including a different case or
// an empty one, falls back to Butt, Round and NonZero.
TEST_P(StyleStrings, ExactCaseSensitiveMatchOrDefault) {
    const StyleCase& c = GetParam();
    StrokeStyle style = black_stroke();
    style.cap = c.cap;
    style.join = c.join;
    PathNode node = build_path_node({{0, 0}}, style, std::nullopt, false, c.rule);
    EXPECT_EQ(node.stroke->cap, c.want_cap);
    EXPECT_EQ(node.stroke->join, c.want_join);
    EXPECT_EQ(node.fill_rule, c.want_rule);
}

INSTANTIATE_TEST_SUITE_P(
    Drawing, StyleStrings,
    ::testing::Values(
        StyleCase{"butt", "round", "nonzero", LineCap::Butt, LineJoin::Round, FillRule::NonZero},
        StyleCase{"square", "miter", "evenodd", LineCap::Square, LineJoin::Miter,
                  FillRule::EvenOdd},
        StyleCase{"round", "bevel", "evenodd", LineCap::Round, LineJoin::Bevel,
                  FillRule::EvenOdd},
        StyleCase{"Round", "MITER", "even-odd", LineCap::Butt, LineJoin::Round,
                  FillRule::NonZero},
        StyleCase{"", "", "", LineCap::Butt, LineJoin::Round, FillRule::NonZero}));

// A dash list with zero or one entry is dropped, leaving a solid stroke, and a list of three is
// kept whole.
TEST(AddPath, DashKeptOnlyWithTwoOrMoreEntries) {
    for (auto dash : {std::vector<float>{}, std::vector<float>{4.0f}}) {
        StrokeStyle style = black_stroke();
        style.dash = dash;
        EXPECT_FALSE(make_stroke(style)->dash.has_value());
    }
    StrokeStyle style = black_stroke();
    style.dash = std::vector<float>{4.0f, 2.0f, 1.0f};
    EXPECT_EQ(make_stroke(style)->dash->size(), 3u);
}

// Without a colour, make_stroke gives no stroke at all, whatever dash and cap are set.
TEST(AddPath, NoStrokeColorMeansNoStroke) {
    StrokeStyle style;
    style.dash = std::vector<float>{1.0f, 2.0f};
    style.cap = "square";
    EXPECT_FALSE(make_stroke(style).has_value());
}

// With both clips set, the circle is used: six elements, starting at the centre plus the radius on
// x, (5 + 2, 5).
TEST(Groups, CircleClipWinsOverRectangle) {
    GroupClip clip;
    clip.rect = std::array<double, 4>{0, 0, 10, 10};
    clip.circle = std::array<double, 3>{5, 5, 2};
    Group g = build_group(Affine{}, clip, 0.5f);
    ASSERT_TRUE(g.clip.has_value());
    EXPECT_EQ(g.clip->path.size(), 6u);
    EXPECT_EQ(std::get<MoveTo>(g.clip->path[0]).p, (Point{7, 5}));
    EXPECT_EQ(g.clip->fill_rule, FillRule::NonZero);
    EXPECT_FLOAT_EQ(g.opacity, 0.5f);
}

TEST(Groups, RectangleClipAndNoClip) {
    GroupClip clip;
    clip.rect = std::array<double, 4>{1, 2, 3, 4};
    EXPECT_EQ(build_group(Affine{}, clip, 1.0f).clip->path.size(), 5u);
    EXPECT_FALSE(build_group(Affine{}, GroupClip{}, 1.0f).clip.has_value());
}

// push_node puts the node in the innermost open group. Each end_group moves the top group into the
// one below it, or into scene.nodes once it is the last; with no group open, end_group does
// nothing.
TEST(Groups, EndGroupMovesTheGroupIntoItsParentOnce) {
    Scene scene;
    scene.stack.push_back(build_group(Affine{}, {}, 1.0f));
    scene.stack.push_back(build_group(Affine{}, {}, 1.0f));
    push_node(scene, build_path_node({}, {}, std::nullopt, false, ""));
    end_group(scene);
    ASSERT_EQ(scene.stack.size(), 1u);
    EXPECT_EQ(scene.stack[0].children.size(), 1u);
    EXPECT_TRUE(scene.nodes.empty());
    end_group(scene);
    ASSERT_EQ(scene.nodes.size(), 1u);
    EXPECT_EQ(scene.nodes[0].index(), 4u);
    end_group(scene);  // nothing open: nothing changes
    EXPECT_EQ(scene.nodes.size(), 1u);
}

// Negative extents move the origin back by the extent: x spans 20 - 10 to 20 and y spans 30 - 5 to
// 30, while the pixels stay in their order.
TEST(Images, NegativeExtentsNormaliseWithoutMirroring) {
    ImageNode node = build_image_node(pixels({1, 2, 3, 4}), 1, 1, 20, 30, -10, -5, {});
    EXPECT_EQ(node.x0, 10);
    EXPECT_EQ(node.x1, 20);
    EXPECT_EQ(node.y0, 25);
    EXPECT_EQ(node.y1, 30);
    EXPECT_EQ(*node.image.rgba, pixels({1, 2, 3, 4}));
}

// A NaN width leaves both x edges at the finite origin 5.
TEST(Images, NanExtentKeepsTheFiniteEdge) {
    ImageNode node = build_image_node(pixels({}), 0, 0, 5, 5, NAN, 1, {});
    EXPECT_EQ(node.x0, 5);
    EXPECT_EQ(node.x1, 5);
}

struct FlipCase {
    bool x, y;
    Bytes want;
};

class ImageFlips : public ::testing::TestWithParam<FlipCase> {};

TEST_P(ImageFlips, TwoByTwo) {
    // Pixels A B / C D, each 4 bytes of its own letter code.
    Bytes source;
    for (std::uint8_t v : {'A', 'B', 'C', 'D'}) source.insert(source.end(), 4, v);
    const FlipCase& c = GetParam();
    ImageNode node = build_image_node(source, 2, 2, 0, 0, 1, 1, {c.x, c.y});
    Bytes want;
    for (std::uint8_t v : c.want) want.insert(want.end(), 4, v);
    EXPECT_EQ(*node.image.rgba, want);
}

INSTANTIATE_TEST_SUITE_P(Drawing, ImageFlips,
                         ::testing::Values(FlipCase{false, false, {'A', 'B', 'C', 'D'}},
                                           FlipCase{false, true, {'C', 'D', 'A', 'B'}},
                                           FlipCase{true, false, {'B', 'A', 'D', 'C'}},
                                           FlipCase{true, true, {'D', 'C', 'B', 'A'}}));

// A buffer one byte shorter than 2 * 2 * 4 is passed through unflipped and unchanged.
TEST(Images, ShortBufferIsNeverFlipped) {
    Bytes source(2 * 2 * 4 - 1, 7);
    source[0] = 1;
    ImageNode node = build_image_node(source, 2, 2, 0, 0, 1, 1, {true, true});
    EXPECT_EQ(*node.image.rgba, source);
}

// Seven bytes for a 1 x 1 image are cut to its four when flipped.
TEST(Images, LongBufferIsCutToTheImageWhenFlipped) {
    Bytes source(4 + 3, 9);
    ImageNode node = build_image_node(source, 1, 1, 0, 0, 1, 1, {false, true});
    EXPECT_EQ(node.image.rgba->size(), 4u);
}

TEST(Images, ZeroWidthImageFlipsWithoutTouchingMemory) {
    ImageNode node = build_image_node(Bytes{}, 0, 3, 0, 0, 1, 1, {true, true});
    EXPECT_TRUE(node.image.rgba->empty());
}

TEST(Scenes, DeeplyNestedGroupsAreDestroyedWithoutRecursion) {
    // Far deeper than a recursive destructor could unwind on a default stack.
    auto scene = std::make_unique<Scene>();
    // Closing all but the outermost group nests 999,999 groups in a single chain. The node then
    // goes into the outermost group, and the last end_group moves that group into scene.nodes
    // before the scene is destroyed.
    for (int i = 0; i < 1'000'000; ++i) scene->stack.push_back(build_group(Affine{}, {}, 1.0f));
    for (int i = 0; i < 999'999; ++i) end_group(*scene);
    push_node(*scene, build_path_node({{0, 0}}, {}, std::nullopt, false, ""));
    end_group(*scene);
    ASSERT_EQ(scene->nodes.size(), 1u);
    scene.reset();
}
