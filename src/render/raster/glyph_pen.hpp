// Text nodes drawn glyph by glyph from the font's own outlines, unhinted at
// the run's size, each glyph filled on its own.
#pragma once

#include "canvas.hpp"
#include "scene.hpp"

namespace corvanth::raster {

void draw_text(Canvas& canvas, const TextNode& node, const Affine& transform,
               const CoverageMask* mask);

}  // namespace corvanth::raster
