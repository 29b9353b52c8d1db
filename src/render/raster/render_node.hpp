// Drawing one node of the tree, and its descendants, onto a canvas.
#pragma once

#include "canvas.hpp"
#include "glyph_cache.hpp"
#include "render_cache.hpp"
#include "scene.hpp"

namespace corvanth::raster {

// `mask`, when given, is the clip coverage of the canvas's size; `cache`,
// when given, holds the images and stamp tiles prepared for this render, and
// `glyphs` the glyph masks (text is drawn from outlines without it).
void render_node(Canvas& target, const Node& node, const Affine& transform,
                 const CoverageMask* mask, const RenderCache* cache,
                 const GlyphCache* glyphs = nullptr, std::size_t depth = 0);

}  // namespace corvanth::raster
