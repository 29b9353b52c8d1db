#include "glyph_pen.hpp"

#include <optional>

#include "draw_ops.hpp"
#include "raster_path.hpp"

namespace corvanth::raster {

void draw_glyph_outline(Canvas& canvas, const TextNode& node, const GlyphRun& run,
                        const PositionedGlyph& glyph, const GlyphFont& font,
                        const Affine& transform, const CoverageMask* mask) {
    const std::optional<RasterPath> path =
        glyph_path(font, glyph.glyph_id, font.scale(run.size), glyph.x + static_cast<float>(node.x),
                   glyph.y + static_cast<float>(node.y));
    if (path) fill_path(canvas, *path, transform, node.color, FillRule::NonZero, mask);
}

void draw_text(Canvas& canvas, const TextNode& node, const Affine& transform,
               const CoverageMask* mask) {
    for (const GlyphRun& run : node.runs) {
        if (run.glyphs.empty()) continue;
        const GlyphFont font(run.font);
        for (const PositionedGlyph& glyph : run.glyphs)
            draw_glyph_outline(canvas, node, run, glyph, font, transform, mask);
    }
}

}  // namespace corvanth::raster
