// Handing a polygon in device coordinates to cairo. cairo keeps coordinates
// in 24.8 fixed point, which wraps beyond about 8 million pixels, so a
// polygon reaching far outside the canvas is clipped to a box around the
// canvas first.
#pragma once

#include <cairo.h>

#include <span>

#include "raster_path.hpp"

namespace corvanth::raster {

// How far beyond the canvas geometry may reach unclipped: well inside the
// fixed-point range.
constexpr double kSafeMargin = 2097152.0;  // 2^21 px

// Replaces cairo's current path by the closed polygon (finite points; cairo's
// own matrix must be the identity) on a canvas of `width` x `height` pixels.
// Clipping keeps the winding number of every point near the canvas, which
// is all a fill needs.
void set_device_polygon(cairo_t* cr, std::span<const Point> polygon, int width, int height);

}  // namespace corvanth::raster
