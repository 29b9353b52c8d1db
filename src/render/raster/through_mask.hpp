// Drawing through a coverage mask: what a drawing puts on the canvas is
// multiplied by the mask's coverage, pixel by pixel.
#pragma once

#include <algorithm>
#include <cmath>

#include "canvas.hpp"
#include "raster_path.hpp"

namespace corvanth::raster {

inline Box canvas_box(const Canvas& canvas) { return Box::of(0, 0, canvas.width(), canvas.height()); }

// Runs draw(cr) so that what it draws reaches the canvas multiplied by the
// mask: drawn into a group no larger than `device` (whole pixels, within
// the canvas), which is then painted through the mask.
template <typename Draw>
void through_mask(Canvas& canvas, const CoverageMask* mask, const Box& device, Draw&& draw) {
    cairo_t* cr = canvas.cr();
    if (!mask) {
        draw(cr);
        return;
    }
    const double x0 = std::max(0.0, std::floor(device.left));
    const double y0 = std::max(0.0, std::floor(device.top));
    const double x1 = std::min<double>(canvas.width(), std::ceil(device.right));
    const double y1 = std::min<double>(canvas.height(), std::ceil(device.bottom));
    if (!(x0 < x1 && y0 < y1)) return;
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
    cairo_clip(cr);
    cairo_push_group(cr);
    draw(cr);
    cairo_pop_group_to_source(cr);
    cairo_mask_surface(cr, mask->surface(), 0, 0);
    cairo_restore(cr);
}

}  // namespace corvanth::raster
