// Handing a path to cairo in device coordinates. cairo keeps coordinates in
// 24.8 fixed point, which wraps beyond about 8 million pixels, so geometry
// reaching far outside the canvas is cut down to a box around it first.
#pragma once

#include <cairo.h>

#include "raster_path.hpp"

namespace corvanth::raster {

// How far beyond the canvas geometry may reach unclipped: well inside the
// fixed-point range, and far enough that caps and joins at the cuts never
// show on the canvas.
constexpr double kSafeMargin = 2097152.0;  // 2^21 px

enum class PathUse { Fill, Stroke };

// What the path is drawn for and where.
struct EmitTarget {
    int width = 0, height = 0;  // the canvas
    PathUse use = PathUse::Fill;
    double reach = 0.0;   // strokes: how far the pen reaches beyond the path
    bool dashed = false;  // strokes: dashes run along the whole path, nothing is left out
};

// Replaces cairo's current path by `path` mapped through `t` (cairo's own
// matrix must be the identity), leaving out what cannot touch the canvas.
// `device` is device_bounds(path, t), finite.
void emit_path(cairo_t* cr, const RasterPath& path, const Affine& t, const Box& device,
               const EmitTarget& target);

}  // namespace corvanth::raster
