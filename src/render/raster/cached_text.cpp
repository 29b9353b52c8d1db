/*
 * Draws a text node by compositing its cached glyph masks straight into the canvas pixels, but
 * only when the current transform equals the prepared one moved by whole pixels. shift_between
 * checks that the linear parts match exactly and finds the integer offset between the
 * translations. draw_text_cached looks up the node's placements and culls them against the canvas.
 * It writes masks between begin_direct and end_direct, and draws glyphs marked kFromOutline
 * through draw_glyph_outline instead.
 */
#include "cached_text.hpp"

#include <cmath>
#include <optional>

#include "glyph_pen.hpp"
#include "paint_coverage.hpp"

namespace corvanth::raster {

namespace {

// Bands and regions move the page transform by whole pixels; a group's
// transform composed after the move may round its last bit differently.
constexpr double kShiftTolerance = 1e-6;

struct PixelShift {
    std::int64_t x = 0, y = 0;  // canvas pixel = page pixel - shift
};

std::optional<PixelShift> shift_between(const Affine& page, const Affine& t) {
    if (page.a != t.a || page.b != t.b || page.c != t.c || page.d != t.d) return std::nullopt;
    const double dx = page.e - t.e, dy = page.f - t.f;
    const double rx = std::nearbyint(dx), ry = std::nearbyint(dy);
    if (!(std::fabs(dx - rx) < kShiftTolerance && std::fabs(dy - ry) < kShiftTolerance) ||
        !(std::fabs(rx) < 4e18 && std::fabs(ry) < 4e18))
        return std::nullopt;
    return PixelShift{static_cast<std::int64_t>(rx), static_cast<std::int64_t>(ry)};
}

}  // namespace

bool draw_text_cached(Canvas& canvas, const TextNode& node, const Affine& transform,
                      const CoverageMask* mask, const GlyphCache& cache) {
    const auto found = cache.nodes.find(&node);
    if (found == cache.nodes.end()) return false;
    const PreparedText& prepared = found->second;
    const std::optional<PixelShift> shift = shift_between(prepared.t, transform);
    if (!shift) return false;
    // An empty placement range still counts as served, so the caller draws nothing from outlines.
    if (prepared.begin == prepared.end) return true;
    // The canvas covers page pixels [shift, shift + size), since canvas pixel = page pixel -
    // shift.
    const Box canvas_rect = Box::of(double(shift->x), double(shift->y),
                                    double(shift->x) + canvas.width(),
                                    double(shift->y) + canvas.height());
    // The prepared box is used to cull the node only when prepared.outlines is false.
    if (!prepared.outlines && !prepared.box.intersects(canvas_rect)) return true;

    const std::uint32_t argb = premultiplied_argb(node.color);
    std::optional<MaskView> clip;
    if (mask) clip = mask->view();
    const PixelView target = canvas.begin_direct();
    for (std::uint32_t i = prepared.begin; i < prepared.end; ++i) {
        const GlyphPlacement& p = cache.placements[i];
        if (p.mask == GlyphPlacement::kFromOutline) {
            const GlyphRun& run = node.runs[p.run];
            draw_glyph_outline(canvas, node, run, run.glyphs[p.glyph], cache.font(run.font),
                               transform, mask);
            continue;
        }
        const GlyphMask& m = cache.masks[p.mask];
        // Example: a glyph at page x 530 on a band shifted by 512 lands at canvas x 18.
        const std::int64_t x = p.x - shift->x, y = p.y - shift->y;
        if (y >= target.height || y + m.box.height <= 0 || x >= target.width ||
            x + m.box.width <= 0)
            continue;
        draw_glyph_mask(target, clip ? &*clip : nullptr, m, x, y, argb);
    }
    canvas.end_direct();
    return true;
}

}  // namespace corvanth::raster
