// The raster renderer's internal rules: path building, dash checks, the work
// estimate and banding decision, image sizes, stamp tiles and blit_tile,
// glyph outlines, and band invariance on hand-built scenes.
#include <gtest/gtest.h>
#include <hb.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "blit_tile.hpp"
#include "canvas.hpp"
#include "draw_ops.hpp"
#include "glyph_pen.hpp"
#include "image_prep.hpp"
#include "raster_path.hpp"
#include "raster_stroke.hpp"
#include "render_cache.hpp"
#include "render_node.hpp"
#include "render_pixmap.hpp"
#include "scene_work.hpp"
#include "shapes.hpp"
#include "stamp_tiles.hpp"

namespace corvanth::raster {
namespace {

// Quiet NaN for coordinates and scales that must be refused.
const double kNaN = std::nan("");

std::vector<Verb> verbs_of(const RasterPath& p) { return p.verbs; }

TEST(RasterPath, ConsecutiveMovesCollapseToTheLast) {
    const auto p = to_raster_path({MoveTo{{1, 1}}, MoveTo{{2, 2}}, LineTo{{3, 3}}});
    ASSERT_TRUE(p);
    EXPECT_EQ(verbs_of(*p), (std::vector<Verb>{Verb::Move, Verb::Line}));
    // The point kept is from the second MoveTo; the first left nothing behind.
    EXPECT_EQ(p->points[0].x, 2.0f);
}

TEST(RasterPath, SegmentWithoutMoveStartsAtOrigin) {
    const auto p = to_raster_path({LineTo{{3, 4}}});
    ASSERT_TRUE(p);
    EXPECT_EQ(verbs_of(*p), (std::vector<Verb>{Verb::Move, Verb::Line}));
    EXPECT_EQ(p->points[0].x, 0.0f);
    EXPECT_EQ(p->points[0].y, 0.0f);
}

// The repeated Close collapses to one, and the segment after it starts with a Move back to (5, 6),
// the subpath's first point.
TEST(RasterPath, CloseThenSegmentMovesToTheSubpathStart) {
    const auto p = to_raster_path(
        {MoveTo{{5, 6}}, LineTo{{7, 8}}, Close{}, Close{}, LineTo{{9, 9}}, CubicTo{{1, 1}, {2, 2}, {3, 3}}});
    ASSERT_TRUE(p);
    EXPECT_EQ(verbs_of(*p), (std::vector<Verb>{Verb::Move, Verb::Line, Verb::Close, Verb::Move,
                                               Verb::Line, Verb::Cubic}));
    // Points run (5, 6), (7, 8), then the inserted Move at index 2; Close adds no point.
    EXPECT_EQ(p->points[2].x, 5.0f);
    EXPECT_EQ(p->points[2].y, 6.0f);
}

// An empty optional means nothing can be drawn: no segment at all, or a coordinate that is not
// finite.
TEST(RasterPath, NothingToDraw) {
    EXPECT_FALSE(to_raster_path({}));
    EXPECT_FALSE(to_raster_path({MoveTo{{1, 1}}}));
    EXPECT_FALSE(to_raster_path({MoveTo{{1, 1}}, MoveTo{{2, 2}}}));
    EXPECT_FALSE(to_raster_path({Close{}}));
    EXPECT_FALSE(to_raster_path({MoveTo{{1, 1}}, LineTo{{kNaN, 2}}}));
    EXPECT_FALSE(to_raster_path({MoveTo{{1, 1}}, QuadTo{{INFINITY, 0}, {2, 2}}}));
    // Finite in 64 bits but not in 32.
    EXPECT_FALSE(to_raster_path({MoveTo{{1, 1}}, LineTo{{1e39, 2}}}));
}

TEST(Dash, RefusedListsStrokeSolid) {
    // A followable list has at least two entries, all finite and non-negative, and not all zero.
    EXPECT_TRUE(followable_dash({3, 1}));
    EXPECT_TRUE(followable_dash({0, 2}));
    EXPECT_TRUE(followable_dash({3, 1, 2}));
    for (const auto& dash : std::vector<std::vector<float>>{
             {}, {3}, {2, -1}, {0, 0}, {INFINITY, 1}, {float(kNaN), 1}})
        EXPECT_FALSE(followable_dash(dash));
    Stroke stroke;
    stroke.dash = std::vector<float>{2, -1};
    // A refused list leaves the raster stroke without a dash, so the line is drawn solid.
    EXPECT_FALSE(to_raster_stroke(stroke).dash);
    stroke.dash = std::vector<float>{3, 1};
    EXPECT_EQ(to_raster_stroke(stroke).dash, (std::vector<double>{3, 1}));
}

TEST(Dash, OddListRepeatsToAnEvenPattern) {
    Stroke stroke;
    stroke.dash = std::vector<float>{6, 2, 2};
    // Six entries keep on and off alternating: on 6, off 2, on 2, then off 6, on 2, off 2.
    EXPECT_EQ(to_raster_stroke(stroke).dash, (std::vector<double>{6, 2, 2, 6, 2, 2}));
}

// A path node with an opaque red fill and no stroke.
PathNode path_node(PathData path) {
    PathNode node;
    node.path = std::move(path);
    node.fill = Color{255, 0, 0, 255};
    return node;
}

TEST(SceneWork, EachNodeKind) {
    const Affine t = Affine::scale(2, 2);
    std::vector<Node> nodes;
    // Three path elements.
    nodes.emplace_back(path_node({MoveTo{{0, 0}}, LineTo{{5, 10}}, QuadTo{{0, 20}, {1, 1}}}));
    EXPECT_EQ(scene_work(nodes, t), 3u * 40u);  // control point at y 20: 40 device rows

    std::vector<Node> empty;
    empty.emplace_back(path_node({}));
    EXPECT_EQ(scene_work(empty, t), 0u);

    TextNode text;
    // Seven glyphs at size 12.
    text.runs.push_back(GlyphRun{std::vector<PositionedGlyph>(7), "", {}, 12.0f});
    std::vector<Node> texts;
    texts.emplace_back(text);
    // Text counts glyphs times size times the vertical scale's magnitude: 7 * 12 * 2 = 168, the
    // sign of -2 ignored.
    EXPECT_EQ(scene_work(texts, Affine{1, 0, 0, -2, 0, 0}), 7u * 24u);

    ImageNode image;
    image.x1 = 40;
    image.y1 = 20;
    std::vector<Node> images;
    images.emplace_back(image);
    // An image counts its device area shifted right by 5: 80 * 40 = 3200 gives 100.
    EXPECT_EQ(scene_work(images, t), (80u * 40u) >> 5);
    // A NaN corner makes the image count nothing.
    images[0] = ImageNode{kNaN, 0, 10, 10, {}};
    EXPECT_EQ(scene_work(images, t), 0u);

    MarkersNode markers;
    markers.marker = rectangle_path(-1, -1, 2, 4);
    markers.points.resize(10);
    std::vector<Node> marker_nodes;
    marker_nodes.emplace_back(markers);
    // Markers count points times the marker's device width and height: a 2 x 4 marker at scale 2
    // is 4 x 8, times 10 points.
    EXPECT_EQ(scene_work(marker_nodes, t), 10u * 4u * 8u);
    // A tiny shape counts at least one pixel each way.
    std::get<MarkersNode>(marker_nodes[0]).marker = rectangle_path(0, 0, 0.1, 0.1);
    EXPECT_EQ(scene_work(marker_nodes, t), 10u);

    Group group;
    group.transform = Affine::scale(1, 3);
    group.children.emplace_back(path_node({MoveTo{{0, 0}}, LineTo{{0, 10}}}));
    std::vector<Node> groups;
    groups.emplace_back(std::move(group));
    // The group's scale (1, 3) composes with the outer scale 2, so the 10-unit line spans 60
    // device rows, times 2 elements.
    EXPECT_EQ(scene_work(groups, t), 2u * 60u);
}

TEST(Banding, Decision) {
    // 500 x 500 with work 400000 is banded into 32-row bands; 500 = 15 * 32 + 20.
    auto plan = plan_bands({500, 500}, 400000);
    EXPECT_TRUE(plan.banded);
    EXPECT_EQ(plan.rows_per_band, 32u);
    EXPECT_EQ(plan.bands, 16u);  // 15 of 32 rows, the last of 20
    // 500 x 499 is never banded, however much work it holds, and 399999 work is too little for 500
    // x 500.
    EXPECT_FALSE(plan_bands({500, 499}, 1u << 30).banded);
    EXPECT_FALSE(plan_bands({500, 500}, 399999).banded);
    // 32 rows stay in one band; 33 rows split into 2 bands of 17.
    EXPECT_FALSE(plan_bands({10000, 32}, 1u << 30).banded);
    EXPECT_EQ(plan_bands({10000, 33}, 1u << 30).bands, 2u);
    EXPECT_EQ(plan_bands({10000, 33}, 1u << 30).rows_per_band, 17u);
    // An unbanded plan still reports the whole height as its band.
    EXPECT_EQ(plan_bands({500, 499}, 0).rows_per_band, 499u);
}

TEST(RasterSize, GuardAndRounding) {
    // 20000 x 20000 at four bytes per pixel is 1.6 GB, under the limit; 40000 x 40000 is 6.4 GB.
    EXPECT_TRUE(raster_size(20000, 20000, 1.0).ok());
    EXPECT_EQ(raster_size(40000, 40000, 1.0).error(),
              "raster would be 40000 x 40000 px (6.4 GB, limit 4 GB); reduce the figure size or "
              "the dpi");
    // A zero-sized figure still gets a 1 x 1 raster.
    const auto one = raster_size(0, 0, 1.0);
    EXPECT_EQ(one->width, 1u);
    EXPECT_EQ(one->height, 1u);
    const auto half = raster_size(2.5, 3.5, 1.0);  // halves away from zero
    EXPECT_EQ(half->width, 3u);
    EXPECT_EQ(half->height, 4u);
    // Scales that are zero, negative or not finite fall back to 1.
    EXPECT_EQ(usable_scale(0.0), 1.0);
    EXPECT_EQ(usable_scale(-2.0), 1.0);
    EXPECT_EQ(usable_scale(kNaN), 1.0);
    EXPECT_EQ(usable_scale(INFINITY), 1.0);
    EXPECT_EQ(usable_scale(2.5), 2.5);
}

// An image of w x h source pixels whose destination spans dw x dh from the origin.
ImageNode image_node(std::uint32_t w, std::uint32_t h, double dw, double dh) {
    ImageNode node;
    node.image.width = w;
    node.image.height = h;
    node.x1 = dw;
    node.y1 = dh;
    return node;
}

TEST(ImageSize, DeviceResolutionRules) {
    const Affine id;
    // Per axis in these cases, 5x and 8x enlargements take the device size and 9x and 10x keep the
    // source size.
    EXPECT_EQ(image_target_size(image_node(10, 10, 50, 50), id), (ImageSize{50, 50}));
    EXPECT_EQ(image_target_size(image_node(10, 10, 100, 100), id), (ImageSize{10, 10}));
    EXPECT_EQ(image_target_size(image_node(10, 10, 80, 90), id), (ImageSize{80, 10}));
    // Device size 5000 is capped at 4000 pixels per axis.
    EXPECT_EQ(image_target_size(image_node(10000, 10000, 5000, 5000), id),
              (ImageSize{4000, 4000}));
    // A 0.2 px destination still gets one pixel; a zero source width stays 0; a NaN destination
    // keeps the source size.
    EXPECT_EQ(image_target_size(image_node(100, 100, 0.2, 30), id), (ImageSize{1, 30}));
    EXPECT_EQ(image_target_size(image_node(0, 10, 50, 50), id), (ImageSize{0, 10}));
    EXPECT_EQ(image_target_size(image_node(10, 10, kNaN, 50), id), (ImageSize{10, 10}));
    // The transform applies per axis: 30 * 2 = 60 and 40 * 0.5 = 20.
    EXPECT_EQ(image_target_size(image_node(10, 10, 30, 40), Affine::scale(2, 0.5)),
              (ImageSize{60, 20}));
}

TEST(ImageSize, PremultipliesWithRounding) {
    ImageData data;
    data.width = 1;
    data.height = 1;
    data.rgba = share(Bytes{255, 100, 1, 128});
    const auto pixmap = image_pixmap(data, {1, 1});
    ASSERT_TRUE(pixmap);
    // Each channel times alpha over 255, rounded: 255 gives 128, 100 gives 50.2 so 50, and 1 gives
    // 0.5 so 1; pack_argb takes alpha first.
    EXPECT_EQ(pixmap->pixels[0], pack_argb(128, 128, 50, 1));
    data.rgba = share(Bytes{1, 2, 3});
    // Three bytes cannot hold one RGBA pixel, so no pixmap is made.
    EXPECT_FALSE(image_pixmap(data, {1, 1}));
}

// ---- blit_tile ------------------------------------------------------------------

struct Target {
    // Pixels as 32-bit words, exposed to the blitter as bytes with a stride of four bytes per
    // pixel.
    std::vector<std::uint32_t> pixels;
    int width, height;
    PixelView view() {
        return {reinterpret_cast<std::uint8_t*>(pixels.data()), width, height, width * 4};
    }
};

Target target(int w, int h, std::uint32_t fill) { return {std::vector<std::uint32_t>(w * h, fill), w, h}; }

ArgbImage tile(int w, int h, std::uint32_t fill) {
    return {w, h, std::vector<std::uint32_t>(w * h, fill)};
}

TEST(BlitTile, OpaqueTileIsCopied) {
    Target t = target(4, 4, pack_argb(255, 255, 255, 255));
    // A 2 x 2 tile placed at (1, 1) covers pixels (1, 1) through (2, 2) and nothing else.
    blit_tile(t.view(), tile(2, 2, pack_argb(255, 10, 20, 30)), 1, 1, nullptr, std::nullopt);
    EXPECT_EQ(t.pixels[1 * 4 + 1], pack_argb(255, 10, 20, 30));
    EXPECT_EQ(t.pixels[2 * 4 + 2], pack_argb(255, 10, 20, 30));
    EXPECT_EQ(t.pixels[0], pack_argb(255, 255, 255, 255));
    EXPECT_EQ(t.pixels[3 * 4 + 3], pack_argb(255, 255, 255, 255));
}

TEST(BlitTile, SourceOverKeepsPremultiplied) {
    // Tile (40, 0, 0, 100) over opaque white: k = 155, each channel
    // s + (255 * 155 + 127) / 255 = s + 155.
    Target t = target(1, 1, pack_argb(255, 255, 255, 255));
    blit_tile(t.view(), tile(1, 1, pack_argb(100, 40, 0, 0)), 0, 0, nullptr, std::nullopt);
    EXPECT_EQ(t.pixels[0], pack_argb(255, 195, 155, 155));
    // Over transparent: the tile itself.
    Target clear = target(1, 1, 0);
    blit_tile(clear.view(), tile(1, 1, pack_argb(100, 40, 0, 0)), 0, 0, nullptr, std::nullopt);
    EXPECT_EQ(clear.pixels[0], pack_argb(100, 40, 0, 0));
}

TEST(BlitTile, OverrideUsesOnlyTheTileAlpha) {
    // ta = 128, override (200, 100, 0, 255): p = 32640, sa = (32640+127)/255 = 128,
    // sr = (128*200+127)/255 = 100, sg = (128*100+127)/255 = 50, sb = 0.
    Target t = target(1, 1, 0);
    blit_tile(t.view(), tile(1, 1, pack_argb(128, 128, 128, 128)), 0, 0, nullptr,
              Color{200, 100, 0, 255});
    EXPECT_EQ(t.pixels[0], pack_argb(128, 100, 50, 0));
    // ta * A below 128 is skipped: 1 * 127.
    Target u = target(1, 1, pack_argb(255, 1, 2, 3));
    blit_tile(u.view(), tile(1, 1, pack_argb(1, 1, 1, 1)), 0, 0, nullptr, Color{9, 9, 9, 127});
    EXPECT_EQ(u.pixels[0], pack_argb(255, 1, 2, 3));
    // Alpha 0 override leaves everything as it was.
    blit_tile(u.view(), tile(1, 1, pack_argb(255, 255, 255, 255)), 0, 0, nullptr,
              Color{9, 9, 9, 0});
    EXPECT_EQ(u.pixels[0], pack_argb(255, 1, 2, 3));
}

TEST(BlitTile, MaskScalesTheSource) {
    // m = 128 over transparent: each channel (128 * s + 127) / 255.
    Target t = target(2, 1, 0);
    // The mask stride is 8 bytes while only the first row is read; its second pixel is 0.
    const std::uint8_t mask_bytes[8] = {128, 0, 0, 0, 0, 0, 0, 0};
    const MaskView mask{mask_bytes, 2, 1, 8};
    blit_tile(t.view(), tile(2, 1, pack_argb(255, 255, 100, 0)), 0, 0, &mask, std::nullopt);
    // 128 * 255 gives alpha 128 and red 128, 128 * 100 gives 50, blue stays 0.
    EXPECT_EQ(t.pixels[0], pack_argb(128, 128, 50, 0));
    EXPECT_EQ(t.pixels[1], 0u);  // mask 0 skips
}

TEST(BlitTile, ClippedToTheTarget) {
    // Offsets half off each side: (-1, -1) and (3, 3) leave one pixel inside, the others none.
    for (auto [x, y] : std::vector<std::pair<int, int>>{{-1, -1}, {3, 3}, {-5, 0}, {4, 0}, {0, 4}}) {
        Target t = target(4, 4, 0);
        blit_tile(t.view(), tile(2, 2, pack_argb(255, 1, 1, 1)), x, y, nullptr, std::nullopt);
        int touched = 0;
        for (int py = 0; py < 4; ++py)
            for (int px = 0; px < 4; ++px) {
                const bool inside = px >= x && px < x + 2 && py >= y && py < y + 2;
                EXPECT_EQ(t.pixels[py * 4 + px] != 0, inside);
                touched += inside;
            }
        EXPECT_LE(touched, 1);
    }
    Target t = target(4, 4, 0);
    // Offsets near the integer limits must be clipped away without writing anything.
    blit_tile(t.view(), tile(2, 2, pack_argb(255, 1, 1, 1)), INT64_MIN / 2, INT64_MAX / 2, nullptr,
              std::nullopt);
    for (auto p : t.pixels) EXPECT_EQ(p, 0u);
}

// ---- stamp tiles ----------------------------------------------------------------

MarkersNode square_markers(std::vector<Point> points) {
    MarkersNode node;
    node.marker = rectangle_path(-2.3, -1.7, 4.6, 3.4);
    node.points = std::move(points);
    node.fill = Color{20, 60, 200, 255};
    return node;
}

// Draws into a transparent canvas and copies it out row by row through the view's stride into a
// packed width * height buffer.
std::vector<std::uint32_t> draw(int w, int h, const std::function<void(Canvas&)>& body) {
    auto canvas = Canvas::transparent(w, h);
    EXPECT_TRUE(canvas);
    body(*canvas);
    const PixelView v = canvas->begin_direct();
    std::vector<std::uint32_t> out(std::size_t(w) * h);
    for (int y = 0; y < h; ++y) std::memcpy(&out[std::size_t(y) * w], v.data + y * v.stride, w * 4);
    return out;
}

// The largest difference of any byte of any pixel between two equal-sized images.
int max_channel_difference(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
    int worst = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        for (int shift = 0; shift < 32; shift += 8)
            worst = std::max(worst, std::abs(int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF)));
    return worst;
}

TEST(StampTiles, LayoutAndLimits) {
    const auto shape = to_raster_path(rectangle_path(-2, -3, 4, 6));
    MarkerPaint paint;
    paint.fill = Color{0, 0, 0, 255};
    // No stroke tiles are requested, and the scale 2 transform is applied to the tiles.
    const auto tiles = build_stamp_tiles(*shape, paint, false, Affine::scale(2, 2));
    ASSERT_TRUE(tiles);
    // Bounds (-4, -6, 4, 6): left floor(-5.5) = -6, width ceil(5.5) + 6 = 12; top -8, height 16.
    EXPECT_EQ(tiles->width, 12);
    EXPECT_EQ(tiles->height, 16);
    EXPECT_EQ(tiles->offset_x, 6.0f);
    EXPECT_EQ(tiles->offset_y, 8.0f);
    // One tile per pairing of eight horizontal and eight vertical phases.
    EXPECT_EQ(tiles->fill_tiles.size(), 64u);
    EXPECT_TRUE(tiles->stroke_tiles.empty());
    // 93 px wide fits (ceil(46.5 + 1.5) + 48 = 96); 94 px does not.
    EXPECT_TRUE(build_stamp_tiles(*to_raster_path(rectangle_path(-46.5, -1, 93, 2)), paint, false, {}));
    EXPECT_FALSE(build_stamp_tiles(*to_raster_path(rectangle_path(-47, -1, 94, 2)), paint, false, {}));
    // A NaN scale gives no tiles.
    EXPECT_FALSE(build_stamp_tiles(*shape, paint, false, Affine::scale(kNaN, 1)));
}

TEST(StampTiles, PhasesPlaceStampsWithinASixteenthPixel) {
    // Positions whose phase rounds the same way draw the same pixels.
    auto render_at = [](double x) {
        // 64 stamps at one point, enough to take the tiled drawing.
        MarkersNode node = square_markers(std::vector<Point>(64, Point{x, 10.0}));
        const auto shape = to_raster_path(node.marker);
        const auto tiles = build_stamp_tiles(*shape, marker_paint(node), false, {});
        return draw(40, 20, [&](Canvas& c) { draw_markers_tiled(c, node, *tiles, {}, nullptr); });
    };
    // Phases are eighths of a pixel, so a stamp lands within 1/16 px of its point.
    EXPECT_EQ(render_at(10.95), render_at(11.0));  // phase 8 becomes 0, one pixel right
    EXPECT_EQ(render_at(10.06), render_at(10.0));  // 0.48 rounds to phase 0
    EXPECT_NE(render_at(10.07), render_at(10.0));  // phase 1
    EXPECT_EQ(render_at(10.07), render_at(10.125));
}

TEST(StampTiles, SixtyFourPointsUseTilesSixtyThreeDrawDirectly) {
    for (std::size_t count : {63u, 64u}) {
        std::vector<Point> points;
        for (std::size_t i = 0; i < count; ++i)
            points.push_back({3.3 + (i % 8) * 7.37, 4.1 + (i / 8) * 6.91});
        const MarkersNode node = square_markers(points);
        const Node as_node = node;
        const auto shape = to_raster_path(node.marker);
        const MarkerPaint paint = marker_paint(node);
        const auto rendered = draw(64, 64, [&](Canvas& c) { render_node(c, as_node, {}, nullptr, nullptr); });
        const auto direct = draw(64, 64, [&](Canvas& c) {
            draw_markers_direct(c, std::get<MarkersNode>(as_node), *shape, paint, {}, nullptr);
        });
        const auto tiles = build_stamp_tiles(*shape, paint, false, {});
        const auto tiled = draw(64, 64, [&](Canvas& c) {
            draw_markers_tiled(c, std::get<MarkersNode>(as_node), *tiles, {}, nullptr);
        });
        // Tiles land within 1/16 px: close to the direct drawing, not equal.
        EXPECT_NE(tiled, direct);
        EXPECT_LE(max_channel_difference(tiled, direct), 128);
        // render_node chooses tiles from 64 points on and draws fewer directly.
        EXPECT_EQ(rendered, count == 64 ? tiled : direct);

        // With a cache, render_node takes the cached tiles.
        RenderCache cache;
        std::vector<Node> nodes{as_node};
        build_render_cache(nodes, {}, cache);
        // The cache holds stamp tiles only for a node that would use them.
        EXPECT_EQ(cache.stamps.size(), count == 64 ? 1u : 0u);
        const auto cached = draw(64, 64, [&](Canvas& c) { render_node(c, nodes[0], {}, nullptr, &cache); });
        EXPECT_EQ(cached, count == 64 ? tiled : direct);
    }
}

TEST(StampTiles, EighthPhasesMatchDirectDrawing) {
    std::vector<Point> points;
    // Each point's fraction is a whole number of eighths, so every stamp falls exactly on a phase
    // and tiling should match direct drawing within one level.
    for (int i = 0; i < 64; ++i) points.push_back({4 + (i % 8) * 7 + (i % 8) / 8.0, 4 + (i / 8) * 7 + (i / 8) / 8.0});
    const MarkersNode node = square_markers(points);
    const auto shape = to_raster_path(node.marker);
    const auto tiles = build_stamp_tiles(*shape, marker_paint(node), false, {});
    const auto tiled = draw(64, 64, [&](Canvas& c) { draw_markers_tiled(c, node, *tiles, {}, nullptr); });
    const auto direct = draw(64, 64, [&](Canvas& c) {
        draw_markers_direct(c, node, *shape, marker_paint(node), {}, nullptr);
    });
    EXPECT_LE(max_channel_difference(tiled, direct), 1);
}

TEST(StampTiles, ColouredNodesTintWhiteTilesAndKeepTheStroke) {
    MarkersNode node = square_markers(std::vector<Point>(64, Point{10, 10}));
    node.marker = rectangle_path(-5, -5, 10, 10);
    node.points[63] = {30, 10};
    // Per-point colours make the fill tiles white, tinted by each point's colour as it is stamped.
    node.colors = std::vector<Color>(64, Color{255, 0, 0, 255});
    (*node.colors)[63] = Color{0, 255, 0, 0};  // invisible fill
    Stroke stroke;
    stroke.color = Color{0, 0, 255, 255};
    stroke.width = 2.0;  // covers x 24 .. 26 on the last square's left side
    node.stroke = stroke;
    const auto shape = to_raster_path(node.marker);
    // true asks for stroke tiles as well.
    const auto tiles = build_stamp_tiles(*shape, marker_paint(node), true, {});
    ASSERT_TRUE(tiles);
    EXPECT_EQ(tiles->stroke_tiles.size(), 64u);
    // The fill tile's centre is opaque white.
    const ArgbImage& t0 = tiles->fill_tiles[0];
    // The tile's origin pixel sits at the offsets, inside the square.
    EXPECT_EQ(t0.pixels[std::size_t(tiles->offset_y) * t0.width + std::size_t(tiles->offset_x)],
              pack_argb(255, 255, 255, 255));
    const auto px = draw(40, 20, [&](Canvas& c) { draw_markers_tiled(c, node, *tiles, {}, nullptr); });
    EXPECT_EQ(px[10 * 40 + 10], pack_argb(255, 255, 0, 0));  // red fill
    EXPECT_EQ(px[10 * 40 + 30], 0u);                         // alpha-0 fill: nothing inside
    EXPECT_EQ(px[10 * 40 + 25], pack_argb(255, 0, 0, 255));  // ... but its blue edge
}

TEST(StampTiles, OpenShapesWithColoursAndNoEdgeDrawNothing) {
    MarkersNode node;
    // Two crossing open lines enclose no area.
    node.marker = {MoveTo{{-3, 0}}, LineTo{{3, 0}}, MoveTo{{0, -3}}, LineTo{{0, 3}}};
    node.points = std::vector<Point>(64, Point{10, 10});
    node.colors = std::vector<Color>(64, Color{255, 0, 0, 255});
    node.fill = Color{255, 0, 0, 255};
    const Node as_node = node;
    // Per-point colours and no stroke leave nothing to draw, so the canvas stays transparent.
    const auto px = draw(20, 20, [&](Canvas& c) { render_node(c, as_node, {}, nullptr, nullptr); });
    for (auto p : px) EXPECT_EQ(p, 0u);
}

TEST(StampTiles, ThickEdgesAreNotCutAtTheTileBorder) {
    // A 6 px wide edge reaches 3 px beyond the shape, past the plain margin.
    MarkersNode node = square_markers({});
    Stroke stroke;
    stroke.color = Color{0, 0, 0, 255};
    stroke.width = 6.0;
    stroke.join = LineJoin::Miter;
    node.stroke = stroke;
    std::vector<Point> points;
    // An 8 x 8 grid of squares 15 px apart, each with a wide miter edge.
    for (int i = 0; i < 64; ++i) points.push_back({10 + (i % 8) * 15.0, 10 + (i / 8) * 15.0});
    node.points = points;
    const auto shape = to_raster_path(node.marker);
    const auto tiles = build_stamp_tiles(*shape, marker_paint(node), false, {});
    ASSERT_TRUE(tiles);
    const auto tiled = draw(130, 130, [&](Canvas& c) { draw_markers_tiled(c, node, *tiles, {}, nullptr); });
    const auto direct = draw(130, 130, [&](Canvas& c) {
        draw_markers_direct(c, node, *shape, marker_paint(node), {}, nullptr);
    });
    EXPECT_LE(max_channel_difference(tiled, direct), 1);
}

TEST(StampTiles, MaskScalesStamps) {
    const MarkersNode node = square_markers(std::vector<Point>(64, Point{10, 10}));
    const auto shape = to_raster_path(node.marker);
    const auto tiles = build_stamp_tiles(*shape, marker_paint(node), false, {});
    const auto px = draw(20, 20, [&](Canvas& c) {
        auto mask = CoverageMask::create(20, 20);
        // The mask covers x 0 to 10, cutting the stamps centred at x 10 in half.
        fill_mask(*mask, *to_raster_path(rectangle_path(0, 0, 10, 20)), {}, FillRule::NonZero);
        draw_markers_tiled(c, node, *tiles, {}, &*mask);
    });
    // Pixel 9 lies inside both the mask and the stamp and is fully opaque; pixel 10 is outside the
    // mask and untouched.
    EXPECT_EQ(px[10 * 20 + 9] >> 24, 255u);
    EXPECT_EQ(px[10 * 20 + 10], 0u);
}

// ---- glyph outlines --------------------------------------------------------------

Bytes read_font() {
    // Looks beside the source tree first, then in the shared font folder; an empty result makes
    // the glyph test skip.
    const std::filesystem::path here = std::filesystem::path(__FILE__).parent_path();
    for (const auto& candidate : {here / "../../fonts/LiberationSans-Regular.ttf",
                                  std::filesystem::path("/work/shared/fonts/LiberationSans-Regular.ttf")}) {
        std::ifstream in(candidate, std::ios::binary);
        if (in) return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    return {};
}

// Looks up the font's nominal glyph through HarfBuzz, giving 0 when the font has none; the blob is
// read-only over the caller's bytes, which must outlive it, and everything is destroyed before
// returning.
std::uint16_t glyph_of(const Bytes& font, char32_t c) {
    hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(font.data()), font.size(),
                                     HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t* face = hb_face_create(blob, 0);
    hb_font_t* f = hb_font_create(face);
    hb_codepoint_t g = 0;
    hb_font_get_nominal_glyph(f, c, &g);
    hb_font_destroy(f);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
    return static_cast<std::uint16_t>(g);
}

TEST(Glyphs, OutlinesFillAtTheRunSize) {
    const Bytes font = read_font();
    if (font.empty()) GTEST_SKIP() << "Liberation Sans not found";
    TextNode text;
    text.x = 10;
    // Text origin at (10, 50), the baseline; glyph heights are checked as rows above it.
    text.y = 50;
    text.color = Color{0, 0, 0, 255};
    GlyphRun run;
    run.font = FontData{share(font), 0};
    run.size = 40;
    run.glyphs.push_back({glyph_of(font, U'H'), 0, 0, 0, 0});
    // The space adds no ink, so all marks come from 'H'.
    run.glyphs.push_back({glyph_of(font, U' '), 30, 0, 0, 1});
    text.runs.push_back(run);
    const Node node = text;
    const auto px = draw(60, 60, [&](Canvas& c) { render_node(c, node, {}, nullptr, nullptr); });
    auto alpha = [&](int x, int y) { return px[y * 60 + x] >> 24; };
    // Liberation Sans 'H' (2048 units per em, outline read with fontTools):
    // stems at x 168-359 and 1121-1312, crossbar at y 653-813, cap height
    // 1409; at 40 pt a unit is 1/51.2 pt.
    EXPECT_EQ(alpha(10 + 5, 50 - 10), 255u);   // left stem (3.3 .. 7.0)
    EXPECT_EQ(alpha(10 + 24, 50 - 10), 255u);  // right stem (21.9 .. 25.6)
    EXPECT_EQ(alpha(10 + 14, 50 - 14), 255u);  // crossbar (12.8 .. 15.9 above the baseline)
    EXPECT_EQ(alpha(10 + 14, 50 - 5), 0u);     // open below the crossbar
    EXPECT_EQ(alpha(10 + 14, 50 - 24), 0u);    // and above it
    EXPECT_EQ(alpha(10 + 5, 50 - 29), 0u);     // above the cap height (27.5)
    EXPECT_EQ(alpha(10 + 5, 50 + 1), 0u);      // below the baseline
    EXPECT_EQ(alpha(10 + 1, 50 - 10), 0u);     // left side bearing
}

TEST(Glyphs, UnreadableFontIsAnInternalFailure) {
    TextNode text;
    GlyphRun run;
    // 100 bytes of 7 are not a font.
    run.font = FontData{share(Bytes(100, 7)), 0};
    run.size = 10;
    run.glyphs.push_back({1, 0, 0, 0, 0});
    text.runs.push_back(run);
    const Node node = text;
    auto canvas = Canvas::transparent(10, 10);
    // An unreadable font throws instead of drawing nothing.
    EXPECT_THROW(render_node(*canvas, node, {}, nullptr, nullptr), std::runtime_error);
}

// ---- culling ---------------------------------------------------------------------

int channel_difference(std::uint32_t a, std::uint32_t b) {
    int worst = 0;
    for (int shift = 0; shift < 32; shift += 8)
        worst = std::max(worst, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return worst;
}

// A window of a canvas must show what the whole canvas shows there (within
// the one level the rasteriser's edge stepping may differ by at a window's
// border), although the window leaves out every segment that cannot reach it.
void expect_window_matches(const std::function<void(Canvas&, const Affine&)>& paint) {
    // The reference is the full 120 x 120 canvas; each window is 30 x 20, reached by translating
    // the scene by minus its corner.
    const auto whole = draw(120, 120, [&](Canvas& c) { paint(c, Affine{}); });
    // Windows inside the canvas, against its left edge, and ending exactly at its right edge (90 +
    // 30 = 120).
    for (auto [x0, y0] : std::vector<std::pair<int, int>>{{40, 40}, {0, 70}, {90, 10}}) {
        const auto window = draw(30, 20, [&](Canvas& c) { paint(c, Affine::translate(-x0, -y0)); });
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 30; ++x)
                ASSERT_LE(channel_difference(window[y * 30 + x], whole[(y + y0) * 120 + (x + x0)]), 1)
                    << "at " << x + x0 << ", " << y + y0;
    }
}

// 300 points spread over the canvas by modular steps, starting at (60, 60), so the path crosses
// every window many times; with curves, every third segment is a cubic and the one after each
// cubic a quadratic.
RasterPath zigzag(bool closed, bool curves) {
    PathBuilder b;
    b.move_to(60, 60);
    for (int i = 1; i < 300; ++i) {
        const float x = float((i * 37) % 113) + 3.5f, y = float((i * 71) % 109) + 5.25f;
        if (curves && i % 3 == 0)
            b.cubic_to(x + 9, y - 7, x - 4, y + 11, x, y);
        else if (curves && i % 3 == 1)
            b.quad_to(x - 6, y + 5, x, y);
        else
            b.line_to(x, y);
    }
    if (closed) b.close();
    return *b.finish();
}

TEST(Culling, StrokesShowTheSameInAnyWindow) {
    for (bool closed : {false, true})
        for (bool curves : {false, true})
            for (LineJoin join : {LineJoin::Miter, LineJoin::Round, LineJoin::Bevel}) {
                // Every mix of open or closed, straight or curved, and each join, with square caps
                // at width 3.
                const RasterPath path = zigzag(closed, curves);
                RasterStroke stroke;
                stroke.width = 3.0f;
                stroke.join = join;
                stroke.cap = LineCap::Square;
                expect_window_matches([&](Canvas& c, const Affine& t) {
                    stroke_path(c, path, t, Color{10, 20, 200, 255}, stroke, nullptr);
                });
            }
}

TEST(Culling, FillsShowTheSameInAnyWindow) {
    for (bool curves : {false, true})
        for (FillRule rule : {FillRule::NonZero, FillRule::EvenOdd}) {
            const RasterPath path = zigzag(false, curves);
            expect_window_matches([&](Canvas& c, const Affine& t) {
                fill_path(c, path, t, Color{200, 20, 10, 255}, rule, nullptr);
            });
        }
}

// ---- whole renders ----------------------------------------------------------------

Scene busy_scene() {
    // One scene using every node kind: a long stroked zigzag, an opaque block, and a group with a
    // circular clip and opacity 0.6 holding 500 markers and a 2 x 2 image with one
    // part-transparent pixel at a fractional position.
    Scene scene;
    scene.width = 300;
    scene.height = 200;
    PathNode zigzag;
    for (int i = 0; i < 400; ++i)
        zigzag.path.push_back(i == 0 ? PathElement(MoveTo{{5, 5}})
                                     : PathElement(LineTo{{5 + i * 0.7, 5 + (i % 9) * 21.3}}));
    Stroke stroke;
    stroke.color = Color{200, 30, 30, 255};
    stroke.width = 1.7;
    zigzag.stroke = stroke;
    scene.nodes.emplace_back(zigzag);
    PathNode block = path_node(rectangle_path(40, 40, 100, 60));
    scene.nodes.emplace_back(block);
    Group group;
    group.clip = ClipPath{circle_path(150, 100, 70.3), FillRule::NonZero};
    group.opacity = 0.6f;
    group.children.emplace_back(square_markers([] {
        std::vector<Point> pts;
        for (int i = 0; i < 500; ++i) pts.push_back({(i * 37) % 300 + 0.3, (i * 53) % 200 + 0.6});
        return pts;
    }()));
    ImageNode image;
    image.image.width = 2;
    image.image.height = 2;
    image.image.rgba = share(Bytes{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 9, 9, 9, 100});
    image.x0 = 100.5;
    image.y0 = 60.25;
    image.x1 = 180;
    image.y1 = 150;
    group.children.emplace_back(image);
    scene.nodes.emplace_back(std::move(group));
    return scene;
}

TEST(Render, BandsAreInvisible) {
    const Scene scene = busy_scene();
    const double scale = 2.0;
    const auto size = raster_size(scene.width, scene.height, scale);
    // The reference renders all rows in one band.
    const auto single = render_pixmap_planned(scene, false, scale, {size->height, 1, false});
    const auto banded = render_pixmap_planned(scene, false, scale, plan_bands(*size, 1u << 30));
    // 13 bands of 32 rows cover the 400 rows of the scene at scale 2.
    const auto banded_uncached = render_pixmap_planned(scene, false, scale, {32, 13, false});
    ASSERT_TRUE(single && banded && banded_uncached);
    int worst = 0;
    for (std::size_t i = 0; i < single->pixels.size(); ++i)
        worst = std::max(worst, std::abs(int(single->pixels[i]) - int(banded->pixels[i])));
    // Banding may move bytes by one level at most; the planner's bands and the fixed 32-row bands
    // must agree exactly.
    EXPECT_LE(worst, 1);
    EXPECT_EQ(banded->pixels, banded_uncached->pixels);
}

TEST(Render, OutputIsPremultipliedRgba) {
    Scene scene;
    scene.width = 4;
    scene.height = 4;
    PathNode fill = path_node(rectangle_path(0, 0, 2, 4));
    fill.fill = Color{200, 100, 50, 128};
    scene.nodes.emplace_back(fill);
    // true asks for RGBA bytes, premultiplied.
    const auto pixmap = render_pixmap(scene, true, 1.0);
    ASSERT_TRUE(pixmap);
    // cairo premultiplies 200 * 128 / 255 and so on, within rounding.
    EXPECT_NEAR(pixmap->pixels[0], 100, 1);
    EXPECT_NEAR(pixmap->pixels[1], 50, 1);
    EXPECT_NEAR(pixmap->pixels[2], 25, 1);
    EXPECT_EQ(pixmap->pixels[3], 128);
    // Byte 15 is the alpha of pixel 3, outside the 2-px-wide fill.
    EXPECT_EQ(pixmap->pixels[3 * 4 + 3], 0);
}

TEST(Render, DeeplyNestedGroupsStopAtTheDepthLimit) {
    Scene scene;
    scene.width = 10;
    scene.height = 10;
    Node inner = path_node(rectangle_path(0, 0, 10, 10));
    // Nests the rectangle kMaxGroupDepth + 5 groups deep.
    for (std::size_t depth = 0; depth < kMaxGroupDepth + 5; ++depth) {
        Group g;
        g.children.push_back(std::move(inner));
        inner = Node(std::move(g));
    }
    scene.nodes.push_back(std::move(inner));
    const auto pixmap = render_pixmap(scene, true, 1.0);
    ASSERT_TRUE(pixmap);
    // Content below the depth limit is neither drawn nor counted as work.
    EXPECT_EQ(pixmap->pixels[3], 0);
    EXPECT_EQ(scene_work(scene.nodes, {}), 0u);
}

TEST(Render, WidePagesRenderInRegions) {
    // Wider than one region: a fill across the seam is continuous.
    Scene scene;
    scene.width = 9000;
    scene.height = 3;
    // A one-pixel-high bar on row 1 from x 100 to 8900.
    scene.nodes.emplace_back(path_node(rectangle_path(100, 1, 8800, 1)));
    const auto pixmap = render_pixmap(scene, false, 1.0);
    ASSERT_TRUE(pixmap);
    for (std::uint32_t x = 100; x < 8900; ++x) {
        const std::uint8_t* p = &pixmap->pixels[(1 * 9000 + x) * 4];
        ASSERT_EQ(p[0], 255);
        ASSERT_EQ(p[1], 0) << x;
    }
    // Row 0 keeps the background, whose green byte is 255, unlike the fill's 0.
    EXPECT_EQ(pixmap->pixels[(0 * 9000 + 5000) * 4 + 1], 255);
}

TEST(Render, TallSingleBandPagesRenderInRegions) {
    // Little work, so one band; 50000 rows of 100 px are more than one region.
    Scene scene;
    scene.width = 100;
    scene.height = 50000;
    // A 5 px wide bar from row 100 to row 49900; column 12 lies inside it.
    scene.nodes.emplace_back(path_node(rectangle_path(10, 100, 5, 49800)));
    const auto pixmap = render_pixmap(scene, false, 1.0);
    ASSERT_TRUE(pixmap);
    for (std::uint32_t y = 100; y < 49900; ++y) {
        const std::uint8_t* p = &pixmap->pixels[(y * 100 + 12) * 4];
        ASSERT_EQ(p[1], 0) << y;
    }
    // Row 99 is above the bar and keeps the background.
    EXPECT_EQ(pixmap->pixels[(99 * 100 + 12) * 4 + 1], 255);
}

}  // namespace
}  // namespace corvanth::raster
