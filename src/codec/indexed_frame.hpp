// RGBA frames to palette indices for GIF: the exact colours when there are
// few enough, otherwise a NeuQuant palette with nearest-colour mapping.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "bytes.hpp"
#include "neuquant.hpp"

namespace corvanth::codec {

constexpr std::size_t kMaxPaletteColors = 256;

struct IndexedFrame {
    std::uint32_t width = 0, height = 0;
    Bytes indices;             // one byte per pixel, rows without gaps
    std::vector<Rgb> palette;  // 1 to 256 entries
};

// `rgba` holds width * height opaque pixels. With at most 256 distinct
// colours (red, green, blue, alpha together) the palette is exactly those
// colours in ascending (r, g, b, a) order; otherwise NeuQuant learns 256 at
// `sample_factor` and every pixel takes its nearest palette colour (squared
// RGB distance, the lowest index on a tie).
IndexedFrame index_frame(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height,
                         int sample_factor);

}  // namespace corvanth::codec
