// The compositing kernel of marker stamps: a premultiplied tile copied onto
// premultiplied pixels at an integer position, optionally tinted and masked,
// in integer arithmetic.
#pragma once

#include <cstdint>
#include <optional>

#include "color.hpp"
#include "pixels.hpp"

namespace corvanth::raster {

// Draws `tile` with its top-left pixel at (x, y) of `target`; only the part
// inside the target is touched. With `override` only the tile's alpha (the
// shape's coverage) is used, in the override colour.
void blit_tile(const PixelView& target, const ArgbImage& tile, std::int64_t x, std::int64_t y,
               const MaskView* mask, const std::optional<Color>& override_color);

}  // namespace corvanth::raster
