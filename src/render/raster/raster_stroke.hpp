// Stroke settings as the rasteriser takes them, with the dash list checked
// here because cairo would accept lists the renderer strokes solid.
#pragma once

#include <optional>
#include <vector>

#include "affine.hpp"
#include "scene.hpp"

namespace corvanth::raster {

constexpr float kMiterLimit = 4.0f;

struct RasterStroke {
    float width = 1.0f;
    LineCap cap = LineCap::Butt;
    LineJoin join = LineJoin::Round;
    std::optional<std::vector<double>> dash;  // phase 0
};

// A dash pattern the rasteriser takes: at least two entries, an even count,
// none negative, a finite and positive total.
bool valid_dash(const std::vector<float>& dash);

RasterStroke to_raster_stroke(const Stroke& stroke);

// Whether anything can be stroked: a finite, positive width.
bool strokable(const RasterStroke& stroke);

// How far a stroke can reach beyond its path in device pixels under the
// linear part of `t` (caps, joins and the miter limit included).
double stroke_reach(const RasterStroke& stroke, const Affine& t);

// The largest factor by which the linear part of `t` stretches a length.
double max_stretch(const Affine& t);

}  // namespace corvanth::raster
