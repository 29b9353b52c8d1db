// Fills reaching far beyond the canvas, beyond what cairo's 24.8 fixed-point
// coordinates hold, cut down to a box around the canvas before cairo sees them.
#pragma once

#include <cairo.h>

#include "raster_path.hpp"

namespace corvanth::raster {

// The part of the fill inside `keep`: every point there keeps its winding.
void emit_fill_clipped(cairo_t* cr, const RasterPath& path, const Affine& t, const Box& keep);

}  // namespace corvanth::raster
