// Emitting only the parts of a path that can touch the canvas. Every band
// of a render walks the whole tree, so a long path would otherwise reach
// cairo whole in every band; what is left out here changes no pixel.
#pragma once

#include <cairo.h>

#include "raster_path.hpp"

namespace corvanth::raster {

// Fill: a run of consecutive segments lying wholly above, below or right of
// `keep` becomes one straight segment between its ends, which lies there
// too; the winding number of every point in `keep` stays as it was.
void emit_fill_culled(cairo_t* cr, const RasterPath& path, const Affine& t, const Box& keep);

// Stroke (undashed): segments whose box misses `keep` (the canvas grown by
// the stroke's reach) are left out; the caps that replace their joins are
// then out of reach of the canvas too. A closed subpath that loses segments
// is restarted after one of them, so its remaining joins stay joins.
void emit_stroke_culled(cairo_t* cr, const RasterPath& path, const Affine& t, const Box& keep);

}  // namespace corvanth::raster
