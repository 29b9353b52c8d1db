// Handing a fill path to cairo in device coordinates. cairo keeps coordinates in
// 24.8 fixed point, which wraps beyond about 8 million pixels, so geometry
// reaching far outside the canvas is cut down to a box around it first.
#pragma once

#include <cairo.h>

#include "raster_path.hpp"

namespace corvanth::raster {

// How far beyond the canvas geometry may reach unclipped: well inside the
// fixed-point range.
constexpr double kSafeMargin = 2097152.0;  // 2^21 px

// Replaces cairo's current path by the fill `path` mapped through `t`
// (cairo's own matrix must be the identity) on a canvas of `width` x
// `height` pixels. `device` is device_bounds(path, t), finite.
void emit_fill_path(cairo_t* cr, const RasterPath& path, const Affine& t, const Box& device,
                    int width, int height);

}  // namespace corvanth::raster
