// Drawing a prepared image onto a canvas with nearest-neighbour sampling.
#pragma once

#include "affine.hpp"
#include "canvas.hpp"

namespace corvanth::raster {

// Draws `image` through `transform` (image pixels to device pixels); the
// image's outline is anti-aliased, its pixels are sampled at the centre of
// each device pixel.
void draw_image(Canvas& canvas, const ArgbImage& image, const Affine& transform,
                const CoverageMask* mask);

}  // namespace corvanth::raster
