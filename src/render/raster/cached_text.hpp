// Drawing a text node from the glyph cache: each glyph's mask composited at
// its prepared page pixel, shifted by the whole pixels that separate the
// canvas (a band, a region, a group layer) from the page.
#pragma once

#include "canvas.hpp"
#include "glyph_cache.hpp"
#include "scene.hpp"

namespace corvanth::raster {

// False when the cache does not serve the node under `transform` (not
// prepared, or prepared for a transform other than this one moved by whole
// pixels): the caller then draws it from its outlines.
bool draw_text_cached(Canvas& canvas, const TextNode& node, const Affine& transform,
                      const CoverageMask* mask, const GlyphCache& cache);

}  // namespace corvanth::raster
