#include "glyph_pen.hpp"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "draw_ops.hpp"
#include "raster_path.hpp"

namespace corvanth::raster {

namespace {

std::optional<RasterPath> glyph_path_at(const GlyphFont& font, const PositionedGlyph& glyph,
                                        const TextNode& node, float scale) {
    return glyph_path(font, glyph.glyph_id, scale, glyph.x + static_cast<float>(node.x),
                      glyph.y + static_cast<float>(node.y));
}

// The parts of a stretched glyph overlap at their joints, and filling them
// one after the other would cover each overlap twice (a darker dash along
// every edge there). Stacked along a device axis, they are filled as one
// shape, each part cut at the middle of its overlaps with its neighbours.
// False when the parts are not stacked along x or y of the device (a
// rotated or skewed transform), and nothing is drawn then.
bool draw_assembled(Canvas& canvas, const TextNode& node, const GlyphRun& run,
                    const GlyphFont& font, const Affine& transform, const CoverageMask* mask) {
    const Affine t = rasteriser_transform(transform);
    if (t.b != 0 || t.c != 0 || run.glyphs.size() < 2) return false;
    bool same_x = true, same_y = true;
    for (const PositionedGlyph& g : run.glyphs) {
        same_x = same_x && g.x == run.glyphs.front().x;
        same_y = same_y && g.y == run.glyphs.front().y;
    }
    if (same_x == same_y) return false;
    const bool vertical = same_x;
    const float scale = font.scale(run.size);
    std::vector<RasterPath> paths;
    std::vector<std::pair<double, double>> spans;  // each part along the axis, device space
    for (const PositionedGlyph& g : run.glyphs) {
        std::optional<RasterPath> path = glyph_path_at(font, g, node, scale);
        if (!path) continue;
        const Box box = device_box(*path, t);
        spans.emplace_back(vertical ? box.top : box.left, vertical ? box.bottom : box.right);
        paths.push_back(std::move(*path));
    }
    constexpr double kFar = 1e300;
    std::vector<CutPath> cut(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) cut[i] = {&paths[i], Box::of(-kFar, -kFar, kFar, kFar)};
    for (std::size_t i = 0; i + 1 < paths.size(); ++i) {
        const auto [a0, a1] = spans[i];
        const auto [b0, b1] = spans[i + 1];
        const double at = (std::max(a0, b0) + std::min(a1, b1)) / 2;
        // The part nearer the device origin keeps what lies before the cut.
        const bool first_before = a0 + a1 < b0 + b1;
        Box& before = first_before ? cut[i].cut : cut[i + 1].cut;
        Box& after = first_before ? cut[i + 1].cut : cut[i].cut;
        (vertical ? before.bottom : before.right) = at;
        (vertical ? after.top : after.left) = at;
    }
    fill_cut_paths(canvas, cut, transform, node.color, mask);
    return true;
}

}  // namespace

void draw_glyph_outline(Canvas& canvas, const TextNode& node, const GlyphRun& run,
                        const PositionedGlyph& glyph, const GlyphFont& font,
                        const Affine& transform, const CoverageMask* mask) {
    const std::optional<RasterPath> path = glyph_path_at(font, glyph, node, font.scale(run.size));
    if (path) fill_path(canvas, *path, transform, node.color, FillRule::NonZero, mask);
}

void draw_text(Canvas& canvas, const TextNode& node, const Affine& transform,
               const CoverageMask* mask) {
    for (const GlyphRun& run : node.runs) {
        if (run.glyphs.empty()) continue;
        const GlyphFont font(run.font);
        if (run.assembled && draw_assembled(canvas, node, run, font, transform, mask)) continue;
        for (const PositionedGlyph& glyph : run.glyphs)
            draw_glyph_outline(canvas, node, run, glyph, font, transform, mask);
    }
}

}  // namespace corvanth::raster
