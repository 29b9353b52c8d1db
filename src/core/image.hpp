// ImageData, the raster payload of image nodes, and its resampling.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "bytes.hpp"
#include "checked_size.hpp"

namespace corvanth {

// The data behind a colormapped image: one normalised value per pixel (NaN
// where transparent) and the 1024-byte LUT the pixels were coloured from.
struct ImageField {
    SharedFloats values;
    SharedBytes lut;
};

struct ImageData {
    SharedBytes rgba;  // straight alpha, row-major, top row first
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::optional<ImageField> field;

    // Whether there is at least one pixel and rgba holds exactly width x
    // height of them. Sizes whose byte count does not fit in memory's range
    // describe no buffer, so they hold none.
    bool has_pixels() const {
        const std::optional<std::size_t> length = checked_mul(width, height, 4u);
        return width >= 1 && height >= 1 && rgba && length && rgba->size() == *length;
    }

    ImageData with_field(SharedFloats values, SharedBytes lut) const;
    ImageData resampled_to(std::uint32_t new_width, std::uint32_t new_height) const;
};

// Box-filter taps along one axis: the taps of destination j are
// taps[offsets[j] .. offsets[j+1]).
struct AxisTaps {
    struct Tap {
        std::uint32_t index;
        float weight;
    };
    std::vector<Tap> taps;
    std::vector<std::uint32_t> offsets;
};

AxisTaps box_filter(std::uint32_t source_len, std::uint32_t dest_len);

}  // namespace corvanth
