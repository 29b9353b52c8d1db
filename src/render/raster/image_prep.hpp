// Images at their device resolution: the target-size rule (never enlarged
// more than 8 times by resampling, at most 16 million pixels) and the
// premultiplied pixmap drawn from it.
#pragma once

#include <cstdint>
#include <optional>

#include "pixels.hpp"
#include "scene.hpp"

namespace corvanth::raster {

struct ImageSize {
    std::uint32_t width = 0, height = 0;
    friend bool operator==(const ImageSize&, const ImageSize&) = default;
};

constexpr double kMaxUpscale = 8.0;
constexpr double kMaxPreparedPixels = 16000000.0;

// The size an image node is prepared at under `transform`.
ImageSize image_target_size(const ImageNode& node, const Affine& transform);

// The image at `size` (resampled when that differs from its own size),
// premultiplied; absent when it has no pixels or its buffer is short.
std::optional<ArgbImage> image_pixmap(const ImageData& image, ImageSize size);

// T composed with the map from pixmap pixels onto the node's rectangle.
Affine image_transform(const ImageNode& node, const Affine& transform, int pixmap_width,
                       int pixmap_height);

}  // namespace corvanth::raster
