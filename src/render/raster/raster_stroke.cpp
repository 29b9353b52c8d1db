/*
 * Converts scene stroke settings into the rasteriser's form and answers two questions the renderer
 * asks of a stroke: whether it draws anything at all, and how far past its path it can reach in
 * device pixels.
 */
#include "raster_stroke.hpp"

#include <cmath>

namespace corvanth::raster {

RasterStroke to_raster_stroke(const Stroke& stroke) {
    RasterStroke out;
    out.width = static_cast<float>(stroke.width);
    out.cap = stroke.cap;
    out.join = stroke.join;
    if (stroke.dash && followable_dash(*stroke.dash)) {
        std::vector<double> dash(stroke.dash->begin(), stroke.dash->end());
        // An odd list is appended to itself, so {3, 1, 2} becomes {3, 1, 2, 3, 1, 2}; even lists
        // are kept as given.
        if (dash.size() % 2 != 0) dash.insert(dash.end(), stroke.dash->begin(), stroke.dash->end());
        out.dash = std::move(dash);
    }
    return out;
}

bool strokable(const RasterStroke& stroke) {
    return std::isfinite(stroke.width) && stroke.width > 0.0f;
}

double stroke_reach(const RasterStroke& stroke, const Affine& t) {
    double factor = 1.0;
    if (stroke.join == LineJoin::Miter) factor = kMiterLimit;
    if (stroke.cap == LineCap::Square) factor = std::max(factor, std::sqrt(2.0));
    // Half the width, times the widest corner factor and the transform's largest stretch, plus a
    // pixel: width 2, round join, butt cap and stretch 3 give 0.5·2·1·3 + 1 = 4.
    return 0.5 * stroke.width * factor * t.max_stretch() + 1.0;
}

}  // namespace corvanth::raster
