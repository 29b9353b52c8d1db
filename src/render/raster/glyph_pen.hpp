// Text nodes drawn glyph by glyph from the font's own outlines, unhinted at
// the run's size, each glyph filled on its own (the parts of an assembled
// glyph as one shape): the exact drawing, used where the glyph cache does
// not serve a glyph.
#pragma once

#include "canvas.hpp"
#include "glyph_source.hpp"
#include "scene.hpp"

namespace corvanth::raster {

void draw_text(Canvas& canvas, const TextNode& node, const Affine& transform,
               const CoverageMask* mask);

// One glyph of a run of `node` filled from its outline.
void draw_glyph_outline(Canvas& canvas, const TextNode& node, const GlyphRun& run,
                        const PositionedGlyph& glyph, const GlyphFont& font,
                        const Affine& transform, const CoverageMask* mask);

}  // namespace corvanth::raster
