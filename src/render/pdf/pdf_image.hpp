// The pixel size an image is embedded at in a PDF for a resolution.
#pragma once

#include <cstdint>
#include <optional>

#include "affine.hpp"
#include "embedded_size.hpp"

namespace corvanth::pdf {

// The size a source of source_w x source_h pixels is embedded at when it
// covers w x h local units under the linear part of `transform` at `dpi`
// (200 when not finite and above 0): fewer pixels when the resolution needs
// fewer, more when the image is magnified past one point per pixel (and has
// at least two pixels on that axis), else the source's own. nullopt when
// the source is kept as it is (a zero side, a target that is not finite and
// above 0).
std::optional<PixelSize> embedded_size(std::uint32_t source_w, std::uint32_t source_h, double w,
                                       double h, const Affine& transform, double dpi);

}  // namespace corvanth::pdf
