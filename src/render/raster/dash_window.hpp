// Where along one straight segment of a dashed stroke its dashes can touch
// the region being drawn, and whether the caps close the pattern's gaps
// there. The dash walk steps only through that window and jumps whole
// periods elsewhere, so its work is bounded by what it draws even when the
// segment runs 1e18 units or the pen is wider than the page many times over.
#pragma once

#include "stroker.hpp"

namespace corvanth::raster {

struct DashWindow {
    // False when the transform flattens the pen (or a number is not
    // finite): the walk falls back to its plain reach test.
    bool known = false;
    // No piece of a dash of this segment touches the region.
    bool empty = false;
    // In user units from the segment's start: a dash lying wholly before lo
    // or wholly after hi leaves the region untouched, caps included.
    double lo = 0.0, hi = 0.0;
    // Within the region a run of the segment's dashes covers exactly what one
    // piece from the run's first dash to its last covers: square caps reach
    // over every gap, round caps over every gap at the region's distance from
    // the line, or the pattern is finer than a hundredth of a device pixel
    // along this segment (drawn solid, as a pattern that fine is everywhere).
    bool gaps_close = false;
};

// The window of the segment from `a` along the unit direction `d`, for a
// pattern of the given period whose longest gap is `max_gap`.
DashWindow dash_window(const StrokeContext& ctx, Point a, Point d, double period, double max_gap);

}  // namespace corvanth::raster
