// Stroke settings as the rasteriser takes them, with the dash list checked
// and made even here, since the stroker follows even lists only.
#pragma once

#include <optional>
#include <vector>

#include "affine.hpp"
#include "scene.hpp"
#include "stroke_rules.hpp"

namespace corvanth::raster {

struct RasterStroke {
    float width = 1.0f;
    LineCap cap = LineCap::Butt;
    LineJoin join = LineJoin::Round;
    std::optional<std::vector<double>> dash;  // phase 0
};

// The stroke with its dash list checked: a list no reader can follow strokes
// solid, and an odd list is repeated once to the even pattern it stands for.
RasterStroke to_raster_stroke(const Stroke& stroke);

// Whether anything can be stroked: a finite, positive width.
bool strokable(const RasterStroke& stroke);

// How far a stroke can reach beyond its path in device pixels under the
// linear part of `t` (caps, joins and the miter limit included).
double stroke_reach(const RasterStroke& stroke, const Affine& t);

}  // namespace corvanth::raster
