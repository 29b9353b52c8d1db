// A glyph's coverage rasterised once into a small mask of bytes at one
// sub-pixel phase, and drawn from it wherever the glyph recurs: the same
// scan conversion and the same compositing arithmetic as filling the outline
// on the page, so the two differ only by where the origin stands.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "affine.hpp"
#include "pixels.hpp"
#include "raster_path.hpp"

namespace corvanth::raster {

// Pixels a mask spans, from the whole pixel of the glyph origin.
struct MaskBox {
    std::int32_t left = 0, top = 0, width = 0, height = 0;
};

struct GlyphMask {
    MaskBox box;
    std::vector<std::uint8_t> coverage;  // box.width * box.height bytes, rows top first
};

// The device transform of an outline whose origin, the path's (0, 0),
// stands `phase_x` and `phase_y` quarter pixels into its pixel: the linear
// part of `t` and the phase as translation.
Affine phase_transform(const Affine& t, std::uint8_t phase_x, std::uint8_t phase_y);

// The whole pixels that hold every point of `outline` under `t` (from
// phase_transform); absent when a point maps to a non-finite place or the box
// is wider or taller than `max_side`.
std::optional<MaskBox> glyph_mask_box(const RasterPath& outline, const Affine& t, int max_side);

// The outline's anti-aliased coverage (nonzero rule) in `box`.
GlyphMask rasterise_glyph_mask(const RasterPath& outline, const Affine& t, const MaskBox& box);

// Draws `argb` (premultiplied) through the mask's coverage with the mask's
// box placed at pixel (x, y) of `target`, each pixel further scaled by
// `clip` (of the target's size) when given; what falls outside the target
// is left out.
void draw_glyph_mask(const PixelView& target, const MaskView* clip, const GlyphMask& mask,
                     std::int64_t x, std::int64_t y, std::uint32_t argb);

}  // namespace corvanth::raster
