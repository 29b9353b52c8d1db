// Filled contours as an RGBA raster: the grid upsampled bilinearly and each
// pixel coloured by the band its value falls in.
#pragma once

#include <cstdint>
#include <span>

#include "bytes.hpp"
#include "refusal.hpp"

namespace corvanth::data {

struct FilledContourImage {
    Bytes rgba;  // width x height x 4, straight alpha, top row first
    std::size_t width = 0, height = 0;
};

// `edges` bound the bands (ascending); `band_lut` holds one RGBA colour per
// band, 4 bytes each in the layout of the colour LUT. Output row 0 shows the
// last data row. Pixels outside the edges (beyond a 1e-9 share of their
// span) or next to a non-finite value stay transparent; a value on an inner
// edge takes the band above it. Refused when the grid shape does not fit
// the values, when the image would pass the allocation limit, or when
// `band_lut` has fewer than 4 bytes per band. A grid narrower or shorter
// than 2, or fewer than 2 edges, gives an empty image.
Refusable<FilledContourImage> contourf_image(std::span<const double> values, std::uint32_t w,
                                             std::uint32_t h, std::span<const double> edges,
                                             std::span<const std::uint8_t> band_lut,
                                             std::uint32_t upsample);

}  // namespace corvanth::data
