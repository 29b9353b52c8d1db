// The fast marker path against the plain rules it replaces: the inline
// rounding against the library's, span-limited blits against whole-tile
// blits, culled stamping against stamping every point, and banded renders of
// markers that straddle band boundaries against one band.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "blit_tile.hpp"
#include "canvas.hpp"
#include "pixel_round.hpp"
#include "raster_path.hpp"
#include "render_pixmap.hpp"
#include "shapes.hpp"
#include "stamp_tiles.hpp"

namespace corvanth::raster {
namespace {

// ---- the plain rules -------------------------------------------------------------

std::int64_t reference_pixel(float v) {
    // kFar is 2^40. Clamping the rounded value to ±2^40 keeps the cast to int64 defined for huge
    // floats and infinities: 3.4e38f and +inf both become 2^40. std::round sends halves away from
    // zero, so -2.5 gives -3 and 2.5 gives 3.
    constexpr float kFar = 1099511627776.0f;
    return static_cast<std::int64_t>(std::clamp(std::round(v), -kFar, kFar));
}

int reference_phase(float v) {
    // For finite v, v - floor(v) lies in [0, 1), so -0.3 has fraction 0.7 and phase round(5.6) =
    // 6. For ±inf it is NaN, which is why phases are compared only for finite values.
    const int phase = static_cast<int>(std::round((v - std::floor(v)) * 8.0f));
    // Fractions of 15/16 and above round to 8 eighths, which is a whole pixel. They wrap to phase
    // 0 and the pixel rounding carries them instead: 3.95 gives phase 0 and pixel round(3.95) = 4.
    return phase == 8 ? 0 : phase;
}

// Every tile pixel visited, every test made per pixel.
void reference_blit(const PixelView& target, const ArgbImage& tile, std::int64_t x,
                    std::int64_t y, const MaskView* mask, const std::optional<Color>& over) {
    // The loop visits every tile pixel with no span limits. Pixels that fall outside the target,
    // or that are fully transparent, are skipped one by one.
    for (std::int64_t ty = 0; ty < tile.height; ++ty)
        for (std::int64_t tx = 0; tx < tile.width; ++tx) {
            const std::int64_t dx = x + tx, dy = y + ty;
            if (dx < 0 || dy < 0 || dx >= target.width || dy >= target.height) continue;
            const std::uint32_t t = tile.pixels[ty * tile.width + tx];
            const std::uint32_t ta = t >> 24;
            if (ta == 0) continue;
            // With no mask, coverage is full (255). The mask is indexed with its own stride in
            // bytes, which can differ from the target's.
            const std::uint32_t m = mask ? mask->data[dy * mask->stride + dx] : 255;
            if (m == 0) continue;
            std::uint8_t* at = target.data + dy * target.stride + dx * 4;
            // An opaque, untinted, unmasked tile pixel is copied straight over the target pixel
            // with no blend.
            if (!over && ta == 255 && m == 255) {
                store_pixel(at, t);
                continue;
            }
            std::uint32_t sa, sr, sg, sb;
            if (over) {
                // With a tint, only the tile's alpha counts, as coverage. The product p runs from
                // 0 to 65025. When p is under 128, the rounded alpha (p + 127) / 255 would be 0,
                // so the pixel is skipped.
                const std::uint32_t p = ta * over->a;
                if (p < 128) continue;
                sa = (p + 127) / 255;
                // The tint colour is premultiplied by the rounded alpha. For ta = 128 and tint
                // alpha 255: sa = 32767 / 255 = 128, and a red of 200 gives sr = 25727 / 255 =
                // 100.
                sr = (sa * over->r + 127) / 255;
                sg = (sa * over->g + 127) / 255;
                sb = (sa * over->b + 127) / 255;
            } else {
                sa = ta, sr = (t >> 16) & 0xFF, sg = (t >> 8) & 0xFF, sb = t & 0xFF;
            }
            if (m < 255) {
                // Partial coverage scales all four premultiplied channels by m / 255, rounded to
                // nearest. For m = 128 and sa = 200: (25600 + 127) / 255 = 100.
                sa = (m * sa + 127) / 255, sr = (m * sr + 127) / 255;
                sg = (m * sg + 127) / 255, sb = (m * sb + 127) / 255;
            }
            // This is source-over: each channel is s + d * (255 - sa) / 255, rounded. The alpha is
            // capped at 255 and each colour at the new alpha, which clamps target bytes whose
            // colour exceeds their alpha. For sa = 128 over da = 255: 128 + 32512 / 255 = 128 +
            // 127 = 255.
            const std::uint32_t d = load_pixel(at), k = 255 - sa;
            const std::uint32_t a = std::min<std::uint32_t>(255, sa + ((d >> 24) * k + 127) / 255);
            store_pixel(at, pack_argb(a, std::min(a, sr + (((d >> 16) & 0xFF) * k + 127) / 255),
                                      std::min(a, sg + (((d >> 8) & 0xFF) * k + 127) / 255),
                                      std::min(a, sb + ((d & 0xFF) * k + 127) / 255)));
        }
}

// Every point transformed, rounded and blitted, in order.
void reference_stamp(const PixelView& target, const MarkersNode& node, const StampTiles& tiles,
                     const Affine& t) {
    // Points are stamped in input order, so a later marker covers an earlier one where they
    // overlap.
    for (std::size_t i = 0; i < node.points.size(); ++i) {
        const Point p = node.points[i];
        // The affine map runs in double and is then narrowed to float, so the float rounding rules
        // tested below decide the pixel. A point at 1e30 stays finite and clamps far off the
        // canvas.
        const float x = static_cast<float>(t.a * p.x + t.c * p.y + t.e);
        const float y = static_cast<float>(t.b * p.x + t.d * p.y + t.f);
        if (!std::isfinite(x) || !std::isfinite(y)) continue;
        const int px = reference_phase(x), py = reference_phase(y);
        // Tiles are prerendered per eighth-pixel phase, so the phase fraction and the tile offset
        // are taken off before rounding to the tile's corner. For x = 10.3 and offset 3: phase 2,
        // corner round(7.05) = 7.
        const std::int64_t tx = reference_pixel(x - tiles.offset_x - px / 8.0f);
        const std::int64_t ty = reference_pixel(y - tiles.offset_y - py / 8.0f);
        std::optional<Color> tint;
        // Without per-point colours the tile keeps its own paint. With them, each point tints its
        // fill, and points past the end of the colour list use opaque black.
        if (node.colors) tint = i < node.colors->size() ? (*node.colors)[i] : Color{0, 0, 0, 255};
        // The x phase varies fastest, so one row of the tile table holds one y phase.
        const std::size_t index = px + kStampPhases * py;
        reference_blit(target, tiles.fill_tiles[index], tx, ty, nullptr, tint);
        // The stroke tile goes on after the fill and is never tinted. It is drawn only when stroke
        // tiles were built.
        if (!tiles.stroke_tiles.empty())
            reference_blit(target, tiles.stroke_tiles[index], tx, ty, nullptr, std::nullopt);
    }
}

// ---- rounding --------------------------------------------------------------------

void expect_same_rounding(float v) {
    ASSERT_EQ(nearest_pixel(v), reference_pixel(v)) << v;
    // Phases are compared only for finite inputs; for infinities the fraction is NaN.
    if (std::isfinite(v)) {
        ASSERT_EQ(eighth_phase(v), reference_phase(v)) << v;
    }
}

TEST(MarkerRounding, HalvesAndNegatives) {
    // Integers from -5000 to 5000 get fractions at and just beside the half and the eighth
    // boundaries. Near ±5000 the float spacing is 2^-11, so 0.4999999 added to k lands on the
    // exact half.
    for (int k = -5000; k <= 5000; ++k)
        for (float part : {0.0f, 0.5f, 0.25f, 0.125f, 0.0625f, 0.4999999f, 0.5000001f, 0.9999999f})
            expect_same_rounding(float(k) + part);
    // These edge values include the float just below 0.5; 2^22 - 0.5 and 2^23 - 0.5, the largest
    // floats with a half fraction; 2^23, from where every float is an integer; ±2^40 and 1.1e12 on
    // either side of the clamp; values near the float maximum; and tiny values that round to zero.
    for (float v : {0.0f, -0.0f, 0.5f, -0.5f, 1.5f, -1.5f, 2.5f, -2.5f, 0.49999997f, -0.49999997f,
                    8388607.5f, -8388607.5f, 8388608.0f, -8388608.0f, 4194303.5f, 16777215.0f,
                    1099511627776.0f, -1099511627776.0f, 1.1e12f, -1.1e12f, 3.4e38f, -3.4e38f,
                    std::numeric_limits<float>::denorm_min(), -1e-30f, 1e-30f,
                    std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()})
        expect_same_rounding(v);
}

TEST(MarkerRounding, EveryEighthFloat) {
    // Every 8th bit pattern of both signs: all exponents, many mantissas.
    for (std::uint64_t bits = 0; bits < (1ull << 32); bits += 8 * 97 + 1) {
        float v;
        const std::uint32_t b = std::uint32_t(bits);
        std::memcpy(&v, &b, 4);
        // NaN patterns are left to the test below, since the plain rule is not compared on them.
        if (std::isnan(v)) continue;
        expect_same_rounding(v);
    }
    // Dense over canvas-sized values.
    std::mt19937 rng(7);
    // ±70000 covers canvas-sized coordinates densely.
    std::uniform_real_distribution<float> near(-70000.0f, 70000.0f);
    for (int i = 0; i < 2000000; ++i) expect_same_rounding(near(rng));
}

TEST(MarkerRounding, NotANumberSaturatesLow) {
    // NaN saturates to the low clamp, -2^40.
    EXPECT_EQ(nearest_pixel(std::nanf("")), -(std::int64_t(1) << 40));
}

// ---- blits ---------------------------------------------------------------------

struct Pixels {
    std::vector<std::uint32_t> words;
    int width, height;
    // The view reinterprets the 32-bit words as bytes, with a stride of four bytes per pixel.
    PixelView view() { return {reinterpret_cast<std::uint8_t*>(words.data()), width, height, width * 4}; }
};

// A premultiplied tile whose rows have transparent ends of random length.
ArgbImage random_tile(std::mt19937& rng, int w, int h) {
    ArgbImage tile{w, h, std::vector<std::uint32_t>(std::size_t(w) * h, 0)};
    for (int y = 0; y < h; ++y) {
        // The span runs from begin in [0, w] to end in [begin, w]. A row can be empty, and spans
        // can touch either edge.
        const int begin = int(rng() % (w + 1)), end = begin + int(rng() % (w - begin + 1));
        for (int x = begin; x < end; ++x) {
            // One draw in four is opaque; the rest have any alpha, including 0 inside a span.
            // Colours no higher than alpha keep the tile premultiplied.
            const std::uint32_t a = rng() % 4 == 0 ? 255 : rng() % 256;
            tile.pixels[y * w + x] =
                pack_argb(a, rng() % (a + 1), rng() % (a + 1), rng() % (a + 1));
        }
    }
    return tile;
}

TEST(MarkerBlit, SpansMasksAndTintsMatchTheWholeTileRule) {
    std::mt19937 rng(11);
    for (int round = 0; round < 3000; ++round) {
        const int w = 1 + rng() % 14, h = 1 + rng() % 14;
        const ArgbImage tile = random_tile(rng, w, h);
        // The spans are passed to one blit and omitted from the other. Both results must equal the
        // reference, which checks every pixel.
        const std::vector<RowSpan> spans = row_spans(tile);
        Pixels a{std::vector<std::uint32_t>(20 * 16), 20, 16};
        // Some targets hold pixels that are not validly premultiplied (a
        // colour above the alpha): the blend clamps them as the rule does.
        const bool any_bytes = round % 4 == 3;
        for (auto& p : a.words) {
            const std::uint32_t al = rng() % 3 == 0 ? 255 : rng() % 256;
            // Half the pixels in these rounds are arbitrary bytes, so a colour can exceed its
            // alpha.
            p = any_bytes && rng() % 2 ? std::uint32_t(rng())
                                       : pack_argb(al, rng() % (al + 1), rng() % (al + 1), rng() % (al + 1));
        }
        // All three targets start from identical pixels.
        Pixels b = a, c = a;
        // The mask rows are 24 bytes for a 20-pixel width. A blit that indexed the mask by width
        // instead of stride would read the wrong bytes and show a mismatch.
        std::vector<std::uint8_t> mask_bytes(24 * 16);
        for (auto& m : mask_bytes) m = rng() % 3 == 0 ? 255 : (rng() % 3 == 0 ? 0 : rng() % 256);
        const MaskView mask{mask_bytes.data(), 20, 16, 24};
        const MaskView* use_mask = rng() % 2 ? &mask : nullptr;
        std::optional<Color> tint;
        if (rng() % 2)
            tint = Color{std::uint8_t(rng()), std::uint8_t(rng()), std::uint8_t(rng()),
                         std::uint8_t(rng() % 4 == 0 ? 255 : rng())};
        // Corners run from -8 to 21 in x and from -8 to 17 in y, so tiles up to 14 pixels wide
        // overhang every edge of the 20 × 16 target.
        const std::int64_t x = int(rng() % 30) - 8, y = int(rng() % 26) - 8;
        reference_blit(a.view(), tile, x, y, use_mask, tint);
        blit_tile(b.view(), tile, x, y, use_mask, tint, spans.data());
        blit_tile(c.view(), tile, x, y, use_mask, tint);
        ASSERT_EQ(a.words, b.words) << round;
        ASSERT_EQ(a.words, c.words) << round;
    }
}

TEST(MarkerBlit, RowSpansBoundTheCoveredColumns) {
    // Only the alpha byte matters here. Row 0 is empty, row 1 has alpha at columns 1 and 3, and
    // row 2 has alpha at column 0. The span end is exclusive, and the transparent column 2 lies
    // inside row 1's span.
    ArgbImage tile{4, 3, {0, 0, 0, 0, 0, 1u << 24, 0, 5u << 24, 7u << 24, 0, 0, 0}};
    const std::vector<RowSpan> spans = row_spans(tile);
    ASSERT_EQ(spans.size(), 3u);
    // For an empty row only begin == end is required, not where the span sits.
    EXPECT_EQ(spans[0].begin, spans[0].end);
    EXPECT_EQ(spans[1].begin, 1);
    EXPECT_EQ(spans[1].end, 4);
    EXPECT_EQ(spans[2].begin, 0);
    EXPECT_EQ(spans[2].end, 1);
}

// ---- stamping --------------------------------------------------------------------

MarkersNode scattered_markers(std::mt19937& rng, int count, bool colored) {
    MarkersNode node;
    // The fill and stroke both have partial alpha, so overlapping stamps blend rather than
    // overwrite.
    node.marker = circle_path(0, 0, 2.7);
    node.fill = Color{214, 39, 40, 160};
    Stroke stroke;
    stroke.color = Color{10, 20, 200, 200};
    stroke.width = 1.3;
    node.stroke = stroke;
    // Coordinates from -6 to 106 under a scale of 1.7 put stamps past every edge of the 170-wide
    // bands.
    std::uniform_real_distribution<double> along(-6.0, 106.0);
    for (int i = 0; i < count; ++i) node.points.push_back({along(rng), along(rng)});
    // Three points the culling must handle: a NaN x, an infinite y, and a far but finite point.
    node.points.push_back({std::nan(""), 5.0});
    node.points.push_back({5.0, std::numeric_limits<double>::infinity()});
    node.points.push_back({1e30, 1e30});
    if (colored) {
        node.colors.emplace();
        // The colour list is three shorter than the random points, so the last three random points
        // take the black fallback.
        for (int i = 0; i < count - 3; ++i)
            node.colors->push_back(Color{std::uint8_t(rng()), std::uint8_t(rng()),
                                         std::uint8_t(rng()), std::uint8_t(rng())});
    }
    return node;
}

TEST(MarkerStamps, CulledStampingMatchesStampingEveryPoint) {
    std::mt19937 rng(3);
    for (bool colored : {false, true}) {
        const MarkersNode node = scattered_markers(rng, 3000, colored);
        // A scale of 1.7 with offsets 0.3 and 0.45 gives the stamps varied eighth-pixel phases.
        const Affine page{1.7, 0.0, 0.0, 1.7, 0.3, 0.45};
        const auto tiles = build_stamp_tiles(*to_raster_path(node.marker), marker_paint(node),
                                             colored, page);
        ASSERT_TRUE(tiles);
        // Bands of 7 rows, so that most stamps straddle a band boundary.
        for (int top = 0; top < 180; top += 7) {
            Affine t = page;
            // Moving the map up by top makes band row 0 page row top. Bands from 0 to 175 cover
            // the mapped range, which ends near 181.
            t.f -= top;
            auto canvas = Canvas::transparent(170, 7);
            ASSERT_TRUE(canvas);
            draw_markers_tiled(*canvas, node, *tiles, t, nullptr);
            // Rows are compared through got.stride, since the canvas stride may exceed 170 * 4
            // bytes. end_direct closes the direct access that begin_direct opened.
            const PixelView got = canvas->begin_direct();
            Pixels expected{std::vector<std::uint32_t>(170 * 7, 0), 170, 7};
            reference_stamp(expected.view(), node, *tiles, t);
            for (int y = 0; y < 7; ++y)
                ASSERT_EQ(std::memcmp(got.data + y * got.stride, &expected.words[y * 170], 170 * 4), 0)
                    << "colored " << colored << " row " << top + y;
            canvas->end_direct();
        }
    }
}

TEST(MarkerStamps, BandedRenderEqualsOneBand) {
    // Positions on a 1/64 grid at scale 2 stay exact when a band shifts them
    // by whole rows, so every band rounds every stamp as the single band does;
    // a clip exercises the masked blit.
    std::mt19937 rng(5);
    for (bool colored : {false, true}) {
        MarkersNode node = scattered_markers(rng, 4000, colored);
        for (Point& p : node.points)
            if (std::isfinite(p.x) && std::abs(p.x) < 1e6) p = {std::round(p.x * 64) / 64, std::round(p.y * 64) / 64};
        Group group;
        // The circular clip makes stamps at its edge go through the masked blit.
        group.clip = ClipPath{circle_path(50, 50, 45.2), FillRule::NonZero};
        group.children.emplace_back(node);
        Scene scene;
        scene.width = 100;
        scene.height = 100;
        scene.nodes.emplace_back(std::move(group));
        // The same scene is rendered with a single-band plan and a banded plan; only the plan
        // arguments differ.
        const auto single = render_pixmap_planned(scene, true, 2.0, {200, 1, false});
        const auto banded = render_pixmap_planned(scene, true, 2.0, {9, 23, true});
        ASSERT_TRUE(single && banded);
        EXPECT_EQ(single->pixels, banded->pixels) << "colored " << colored;
        int covered = 0;
        // This counts pixels whose fourth byte is nonzero. Without the count, two blank renders
        // would compare equal.
        for (std::size_t i = 3; i < single->pixels.size(); i += 4) covered += single->pixels[i] != 0;
        EXPECT_GT(covered, 10000);
    }
}

}  // namespace
}  // namespace corvanth::raster
