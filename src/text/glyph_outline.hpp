// A glyph's outline, walked once through HarfBuzz's draw callbacks and handed
// to a sink of plain calls. Every user of outlines (the raster renderer's
// glyphs, the math typesetter's glyph paths and ink boxes) walks them here,
// so the rule that nothing may unwind through HarfBuzz lives in one place.
#pragma once

#include <hb.h>

#include "path.hpp"

namespace corvanth {

// Coordinates come in the font's scale (font units when the font's scale is
// its units per em), y up, as the font stores them.
class OutlineSink {
public:
    virtual ~OutlineSink() = default;
    virtual void move_to(float x, float y) = 0;
    virtual void line_to(float x, float y) = 0;
    virtual void quad_to(float cx, float cy, float x, float y) = 0;
    virtual void cubic_to(float c1x, float c1y, float c2x, float c2y, float x, float y) = 0;
    virtual void close() = 0;
};

// Walks the outline of `glyph` into `sink`. When a sink call throws, the
// remaining steps are skipped and the exception is rethrown here, after
// HarfBuzz has returned.
void walk_glyph_outline(hb_font_t* font, hb_codepoint_t glyph, OutlineSink& sink);

// Appends the outline as a scene path: a point (x, y) in the font's scale
// becomes (origin_x + k x, origin_y - k y), y flipped to point down.
void append_glyph_path(PathData& path, hb_font_t* font, hb_codepoint_t glyph, double origin_x,
                       double origin_y, double k);

}  // namespace corvanth
