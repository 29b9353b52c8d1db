// The glyph cache: origins quantised to quarter pixels, one mask per
// distinct key, masks equal to the exact drawing at their phase, pages drawn
// from masks within the stated bound of the exact drawing under transforms,
// clips, opacity and translucent colours, the byte bound, huge glyphs and
// band invariance.
//
// The bound: a glyph drawn from its mask is the exact drawing of the same
// outline moved by at most 1/8 px in x and in y, so a pixel's coverage moves
// by at most 1/8 + 1/8 of full (64 levels) where glyphs do not overlap, and
// the page's ink is the same.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "builtin_fonts.hpp"
#include "canvas.hpp"
#include "entry.hpp"
#include "glyph_cache.hpp"
#include "glyph_key.hpp"
#include "render_node.hpp"
#include "render_pixmap.hpp"
#include "scene_work.hpp"
#include "shapes.hpp"
#include "shaping.hpp"

namespace corvanth::raster {
namespace {

// 1/8 + 1/8 of 255, and a level of rounding in each of the two drawings.
constexpr int kWorstLevels = 64 + 2;

FontData sans() { return builtin_font(BuiltinFont::LiberationSansRegular); }

TextNode label(double x, double y, std::string_view text, float size, Color color) {
    TextNode node;
    node.x = x;
    node.y = y;
    node.color = color;
    node.runs.push_back(shape_text(sans(), text, size));
    return node;
}

// A page of short labels, one per cell of a grid, at sub-pixel positions
// that a fixed sequence scatters within the cells; no two labels overlap.
constexpr double kCell = 40.0;
constexpr int kColumns = 12, kRows = 10;

double scatter(unsigned& state) {
    state = state * 1664525u + 1013904223u;
    return double(state >> 8) / double(1u << 24);
}

std::vector<Node> label_grid(Color color, float size = 10.0f) {
    std::vector<Node> nodes;
    unsigned state = 7;
    const char* words[] = {"Ag7", "x=0.5", "Wq%", "1e-3", "jolt", "R&D"};
    for (int row = 0; row < kRows; ++row)
        for (int col = 0; col < kColumns; ++col) {
            const double x = col * kCell + 8.0 + 3.0 * scatter(state);
            const double y = row * kCell + 22.0 + 3.0 * scatter(state);
            nodes.emplace_back(label(x, y, words[(row * kColumns + col) % 6], size, color));
        }
    return nodes;
}

Scene page_of(std::vector<Node> nodes) {
    Scene scene;
    scene.width = kColumns * kCell;
    scene.height = kRows * kCell;
    scene.nodes = std::move(nodes);
    return scene;
}

Pixmap render(const Scene& scene, double scale, bool cached, std::optional<BandPlan> plan = {}) {
    const auto size = raster_size(scene.width, scene.height, scale);
    const std::uint64_t work = scene_work(scene.nodes, Affine::scale(scale, scale));
    const BandPlan used = plan.value_or(plan_bands(*size, work));
    Result<Pixmap> out = render_pixmap_planned(scene, true, scale, used, cached);
    EXPECT_TRUE(out);
    return std::move(*out);
}

struct Difference {
    int worst = 0;
    double mean = 0;
    double ink_ratio = 1;  // total alpha of a over that of b
};

Difference compare(const Pixmap& a, const Pixmap& b) {
    Difference d;
    double sum = 0, ink_a = 0, ink_b = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) {
        const int delta = std::abs(int(a.pixels[i]) - int(b.pixels[i]));
        d.worst = std::max(d.worst, delta);
        sum += delta;
        if (i % 4 == 3) {
            ink_a += a.pixels[i];
            ink_b += b.pixels[i];
        }
    }
    d.mean = sum / double(a.pixels.size());
    d.ink_ratio = ink_b > 0 ? ink_a / ink_b : 1.0;
    return d;
}

// ---- quantised origins -------------------------------------------------------------

struct QuantiseCase {
    double x;
    std::int32_t whole;
    int phase;
};

TEST(GlyphKey, OriginsGoToTheNearestQuarterPixel) {
    const QuantiseCase cases[] = {
        {0.0, 0, 0},     {0.12, 0, 0},   {0.13, 0, 1},  {0.37, 0, 1},  {0.38, 0, 2},
        {0.62, 0, 2},    {0.63, 0, 3},   {0.87, 0, 3},  {0.88, 1, 0},  {7.5, 7, 2},
        {-0.1, 0, 0},    {-0.13, -1, 3}, {-0.5, -1, 2}, {-1.0, -1, 0}, {-1.9, -2, 0},
        {1000.3, 1000, 1},
    };
    for (const QuantiseCase& c : cases) {
        const auto q = quantise_origin(c.x, -c.x);
        ASSERT_TRUE(q) << c.x;
        EXPECT_EQ(q->x, c.whole) << c.x;
        EXPECT_EQ(q->phase_x, c.phase) << c.x;
        // y is quantised by the same rule.
        const auto qy = quantise_origin(0.0, c.x);
        EXPECT_EQ(qy->y, c.whole) << c.x;
        EXPECT_EQ(qy->phase_y, c.phase) << c.x;
    }
}

TEST(GlyphKey, QuantisedOriginsAreWithinAnEighthOfAPixel) {
    unsigned state = 3;
    for (int i = 0; i < 100000; ++i) {
        const double x = (scatter(state) - 0.5) * 4000.0, y = (scatter(state) - 0.5) * 4000.0;
        const auto q = quantise_origin(x, y);
        ASSERT_TRUE(q);
        ASSERT_LE(std::fabs(q->x + q->phase_x / 4.0 - x), 0.125 + 1e-9) << x;
        ASSERT_LE(std::fabs(q->y + q->phase_y / 4.0 - y), 0.125 + 1e-9) << y;
    }
}

TEST(GlyphKey, FarOrNonFiniteOriginsAreNotQuantised) {
    EXPECT_FALSE(quantise_origin(std::nan(""), 0));
    EXPECT_FALSE(quantise_origin(0, INFINITY));
    EXPECT_FALSE(quantise_origin(2e9, 0));
    EXPECT_TRUE(quantise_origin(-1e9, 1e9));
}

// ---- what the cache holds ----------------------------------------------------------

// A node whose glyphs are given by hand: glyph ids of `text` in the face,
// placed at the given x offsets.
TextNode placed(std::string_view text, const std::vector<float>& xs, double x, double y,
                float size) {
    TextNode node = label(x, y, text, size, Color{0, 0, 0, 255});
    GlyphRun& run = node.runs[0];
    EXPECT_EQ(run.glyphs.size(), xs.size());
    for (std::size_t i = 0; i < run.glyphs.size() && i < xs.size(); ++i) {
        run.glyphs[i].x = xs[i];
        run.glyphs[i].y = 0;
    }
    return node;
}

std::size_t cached_masks(const GlyphCache& cache) {
    std::size_t n = 0;
    for (const GlyphMask& m : cache.masks) n += m.coverage.empty() ? 0 : 1;
    return n;
}

TEST(GlyphCache, OneMaskPerFaceGlyphSizeTransformAndPhase) {
    std::vector<Node> nodes;
    nodes.emplace_back(placed("HH", {0.0f, 20.0f}, 10, 30, 12));    // one glyph, one phase
    nodes.emplace_back(placed("H", {0.0f}, 50.25, 30, 12));         // another phase in x
    nodes.emplace_back(placed("H", {0.0f}, 90, 30.5, 12));          // another in y
    nodes.emplace_back(placed("H", {0.0f}, 130, 30, 13));           // another size
    nodes.emplace_back(placed("HO", {0.0f, 15.0f}, 170, 60.0, 12));  // another glyph
    nodes.emplace_back(placed(" ", {0.0f}, 200, 30, 12));           // no outline: no mask
    GlyphCache cache;
    build_glyph_cache(nodes, Affine::scale(1, 1), cache);
    EXPECT_EQ(cached_masks(cache), 5u);
    // A rotation is another linear part: every glyph again.
    GlyphCache rotated;
    Group group;
    group.transform = Affine{0.8, 0.6, -0.6, 0.8, 0, 0};
    group.children = nodes;
    std::vector<Node> both = nodes;
    both.emplace_back(std::move(group));
    build_glyph_cache(both, Affine::scale(1, 1), rotated);
    EXPECT_GT(cached_masks(rotated), 5u);
    // Every node is prepared; the space is left out of its node's glyphs.
    EXPECT_EQ(cache.nodes.size(), 6u);
    const PreparedText& space = cache.nodes.at(&std::get<TextNode>(nodes[5]));
    EXPECT_EQ(space.begin, space.end);
    const PreparedText& pair = cache.nodes.at(&std::get<TextNode>(nodes[0]));
    ASSERT_EQ(pair.end - pair.begin, 2u);
    const GlyphPlacement& a = cache.placements[pair.begin];
    const GlyphPlacement& b = cache.placements[pair.begin + 1];
    EXPECT_EQ(a.mask, b.mask);
    EXPECT_EQ(b.x - a.x, 20);
    EXPECT_EQ(b.y, a.y);
}

TEST(GlyphCache, MasksMatchTheExactDrawingAtTheirPhase) {
    // Every origin on a quarter pixel: the masks stand exactly where the
    // outlines do, so only the float rounding of the two sums may differ.
    std::vector<Node> nodes;
    const char* words[] = {"Wave", "g@7", "Sky!"};
    for (int i = 0; i < 24; ++i) {
        std::vector<float> xs;
        const int glyphs = i % 3 == 1 ? 3 : 4;
        for (int k = 0; k < glyphs; ++k) xs.push_back(float(k * 9.25 + (i % 4) * 0.25));
        nodes.emplace_back(placed(words[i % 3], xs, 5 + (i % 6) * 50, 20.75 + (i / 6) * 25.5,
                                  11.0f + float(i % 2)));
    }
    const Scene scene = page_of(std::move(nodes));
    for (const double scale : {1.0, 2.0}) {
        const Difference d = compare(render(scene, scale, true), render(scene, scale, false));
        EXPECT_LE(d.worst, 1) << scale;
    }
}

TEST(GlyphCache, HugeGlyphsAreFilledFromTheirOutlines) {
    std::vector<Node> nodes;
    nodes.emplace_back(label(10, 1800, "H", 2000.0f, Color{20, 40, 200, 255}));
    nodes.emplace_back(label(10, 40, "small", 20.0f, Color{0, 0, 0, 255}));
    GlyphCache cache;
    build_glyph_cache(nodes, Affine::scale(1, 1), cache);
    const PreparedText& huge = cache.nodes.at(&std::get<TextNode>(nodes[0]));
    ASSERT_EQ(huge.end - huge.begin, 1u);
    EXPECT_EQ(cache.placements[huge.begin].mask, GlyphPlacement::kFromOutline);
    EXPECT_GE(cached_masks(cache), 4u);  // "small", its two l's perhaps at one phase
    for (const GlyphMask& m : cache.masks) {
        EXPECT_LE(m.box.width, kMaxGlyphMaskSide);
        EXPECT_LE(m.box.height, kMaxGlyphMaskSide);
    }
    // Drawn exactly as without the cache.
    Scene scene;
    scene.width = 1600;
    scene.height = 2000;
    scene.nodes.push_back(nodes[0]);
    const Pixmap cached = render(scene, 0.5, true), exact = render(scene, 0.5, false);
    EXPECT_EQ(cached.pixels, exact.pixels);
    // Liberation Sans 'H' (2048 units per em): stems 191 units wide and 1409
    // tall, a bar 160 units tall over the 762 units between them; at 1000 px
    // per em some 157,000 pixels of full ink.
    std::size_t opaque = 0;
    for (std::size_t i = 3; i < cached.pixels.size(); i += 4) opaque += cached.pixels[i] == 255;
    EXPECT_GT(opaque, 150000u);
    EXPECT_LT(opaque, 160000u);
}

// The glyphs of a page drawn into a canvas with a cache built under `limits`.
std::vector<std::uint32_t> draw_with(const std::vector<Node>& nodes, const GlyphCache* cache,
                                     int width, int height) {
    auto canvas = Canvas::transparent(width, height);
    for (const Node& node : nodes) render_node(*canvas, node, {}, nullptr, nullptr, cache);
    cairo_surface_flush(canvas->surface());
    const auto* data = reinterpret_cast<const std::uint32_t*>(
        cairo_image_surface_get_data(canvas->surface()));
    return std::vector<std::uint32_t>(data, data + std::size_t(width) * height);
}

TEST(GlyphCache, PastItsByteBoundGlyphsComeFromTheirOutlines) {
    const std::vector<Node> nodes = label_grid(Color{0, 0, 0, 255});
    GlyphCache full, small;
    build_glyph_cache(nodes, {}, full);
    build_glyph_cache(nodes, {}, small, GlyphCacheLimits{3000, kMaxGlyphMaskSide});
    EXPECT_LE(small.mask_bytes, 3000u);
    EXPECT_GT(small.mask_bytes, 0u);
    EXPECT_GT(full.mask_bytes, 3000u);
    std::size_t from_outline = 0;
    for (const GlyphPlacement& p : small.placements)
        from_outline += p.mask == GlyphPlacement::kFromOutline ? 1 : 0;
    EXPECT_GT(from_outline, 0u);
    EXPECT_LT(from_outline, small.placements.size());
    // The same glyphs drawn, each from its mask or its outline.
    const int w = int(kColumns * kCell), h = int(kRows * kCell);
    const auto exact = draw_with(nodes, nullptr, w, h);
    for (const GlyphCache* cache : {&full, &small}) {
        const auto drawn = draw_with(nodes, cache, w, h);
        int worst = 0;
        for (std::size_t i = 0; i < exact.size(); ++i)
            worst = std::max(worst, std::abs(int(drawn[i] >> 24) - int(exact[i] >> 24)));
        EXPECT_LE(worst, kWorstLevels);
        EXPECT_GT(worst, 0);  // some glyphs did move to their quarter pixel
    }
}

TEST(GlyphCache, MathLabelsDrawTheirGlyphRunsFromMasks) {
    // A math label is text nodes of glyph runs (every glyph that is the
    // character's own) and path nodes (rules, radical signs, size variants).
    Scene scene;
    math::add_math(scene, 10, 40, "$\\frac{a_i^2}{\\sqrt{x}} + \\sum_{k=1}^{n} k$ m", 14,
                   Color{0, 0, 0, 255}, "body");
    GlyphCache cache;
    build_glyph_cache(scene.nodes, Affine::scale(2, 2), cache);
    std::size_t texts = 0, from_masks = 0;
    for (const Node& node : scene.nodes) {
        const auto* text = std::get_if<TextNode>(&node);
        if (!text) continue;
        ++texts;
        const PreparedText& prepared = cache.nodes.at(text);
        for (std::uint32_t i = prepared.begin; i < prepared.end; ++i)
            from_masks += cache.placements[i].mask != GlyphPlacement::kFromOutline ? 1 : 0;
        EXPECT_FALSE(prepared.outlines);
    }
    EXPECT_GE(texts, 9u);  // a i 2 x + sum k = 1 n k m, some in runs of their own
    EXPECT_GE(from_masks, 11u);
}

TEST(GlyphCache, UnreadableFontIsAnInternalFailure) {
    TextNode text;
    GlyphRun run;
    run.font = FontData{share(Bytes(100, 7)), 0};
    run.size = 10;
    run.glyphs.push_back({1, 0, 0, 0, 0});
    text.runs.push_back(run);
    std::vector<Node> nodes;
    nodes.emplace_back(text);
    GlyphCache cache;
    EXPECT_THROW(build_glyph_cache(nodes, {}, cache), std::runtime_error);
}

// ---- pages from masks against the exact drawing ---------------------------------

struct Variation {
    const char* name;
    Affine transform;
    bool clipped;
    float opacity;
    Color color;
    double scale;
    float size;
};

class PageFromMasks : public ::testing::TestWithParam<Variation> {};

Scene varied_page(const Variation& v) {
    Group group;
    group.transform = v.transform;
    group.opacity = v.opacity;
    if (v.clipped) group.clip = ClipPath{circle_path(240, 200, 170), FillRule::NonZero};
    group.children = label_grid(v.color, v.size);
    std::vector<Node> nodes;
    nodes.emplace_back(std::move(group));
    return page_of(std::move(nodes));
}

TEST_P(PageFromMasks, StaysWithinTheBoundOfTheExactDrawing) {
    const Variation& v = GetParam();
    const Scene scene = varied_page(v);
    const Pixmap cached = render(scene, v.scale, true), exact = render(scene, v.scale, false);
    const Difference d = compare(cached, exact);
    EXPECT_LE(d.worst, kWorstLevels);
    EXPECT_LT(d.mean, 0.5);  // the differences are edge pixels only
    EXPECT_NEAR(d.ink_ratio, 1.0, 0.003);
    EXPECT_GT(d.worst, 0);  // glyphs did move (the comparison sees a difference)
}

INSTANTIATE_TEST_SUITE_P(
    GlyphCache, PageFromMasks,
    ::testing::Values(
        Variation{"plain_200dpi", {}, false, 1.0f, Color{0, 0, 0, 255}, 200.0 / 72, 10.0f},
        Variation{"translucent_colour", {}, false, 1.0f, Color{200, 30, 30, 128}, 200.0 / 72,
                  10.0f},
        Variation{"rotated", {0.866, 0.5, -0.5, 0.866, 120, -60}, false, 1.0f, Color{0, 0, 0, 255},
                  2.0, 10.0f},
        Variation{"scaled_and_sheared", {1.7, 0, 0.3, 0.6, -40, 30}, false, 1.0f,
                  Color{0, 90, 0, 255}, 2.0, 10.0f},
        Variation{"clipped_half_opaque", {}, true, 0.5f, Color{10, 10, 90, 255}, 2.0, 10.0f},
        Variation{"small_type_72dpi", {}, false, 1.0f, Color{0, 0, 0, 255}, 1.0, 6.0f},
        Variation{"large_type", {}, false, 1.0f, Color{0, 0, 0, 255}, 3.0, 24.0f}),
    [](const auto& info) { return std::string(info.param.name); });

// Each label's ink centre, from the alpha of the cells of the grid: where
// the labels stand, measured on the page.
std::vector<Point> ink_centres(const Pixmap& p, double scale) {
    std::vector<Point> centres;
    const double cell = kCell * scale;
    for (int row = 0; row < kRows; ++row)
        for (int col = 0; col < kColumns; ++col) {
            double sum = 0, sx = 0, sy = 0;
            for (int y = int(row * cell); y < int((row + 1) * cell); ++y)
                for (int x = int(col * cell); x < int((col + 1) * cell); ++x) {
                    const double a = p.pixels[(std::size_t(y) * p.width + x) * 4 + 3];
                    sum += a;
                    sx += a * (x + 0.5);
                    sy += a * (y + 0.5);
                }
            centres.push_back({sx / sum, sy / sum});
        }
    return centres;
}

TEST(GlyphCache, LabelsStandWithinAnEighthOfAPixelOfTheirPlace) {
    const double scale = 200.0 / 72;
    const Scene scene = page_of(label_grid(Color{0, 0, 0, 255}));
    const auto cached = ink_centres(render(scene, scale, true), scale);
    const auto exact = ink_centres(render(scene, scale, false), scale);
    double worst = 0;
    for (std::size_t i = 0; i < cached.size(); ++i)
        worst = std::max({worst, std::fabs(cached[i].x - exact[i].x),
                          std::fabs(cached[i].y - exact[i].y)});
    // Each glyph moves by at most 1/8 px a side; the ink centre of a label
    // by at most that, plus what sampling coverage at pixel centres adds.
    EXPECT_LE(worst, 0.125 + 0.02);
}

TEST(GlyphCache, BandsDrawTheSamePixelsAsOnePage) {
    const Scene scene = page_of(label_grid(Color{40, 40, 40, 255}));
    const double scale = 200.0 / 72;
    const auto size = raster_size(scene.width, scene.height, scale);
    const Pixmap single = render(scene, scale, true, BandPlan{size->height, 1, false});
    const Pixmap banded = render(scene, scale, true, plan_bands(*size, 1u << 30));
    EXPECT_EQ(single.pixels, banded.pixels);
}

}  // namespace
}  // namespace corvanth::raster
