// The compositing kernel of marker stamps: a premultiplied tile copied onto
// premultiplied pixels at an integer position, optionally tinted and masked,
// in integer arithmetic.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "color.hpp"
#include "pixels.hpp"

namespace corvanth::raster {

// The columns [begin, end) of one tile row outside which its pixels are
// fully transparent (begin == end: the row is empty).
struct RowSpan {
    std::int32_t begin = 0, end = 0;
};

// One span per row of `tile`.
std::vector<RowSpan> row_spans(const ArgbImage& tile);

// Draws `tile` with its top-left pixel at (x, y) of `target`; only the part
// inside the target is touched. With `override` only the tile's alpha (the
// shape's coverage) is used, in the override colour. `spans`, when given,
// holds row_spans(tile): the transparent ends of the rows are not visited.
void blit_tile(const PixelView& target, const ArgbImage& tile, std::int64_t x, std::int64_t y,
               const MaskView* mask, const std::optional<Color>& override_color,
               const RowSpan* spans = nullptr);

}  // namespace corvanth::raster
