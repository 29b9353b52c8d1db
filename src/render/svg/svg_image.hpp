// Images in SVG: the pixel size an image is embedded at, and the <image>
// element carrying it as a base64 PNG.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "affine.hpp"
#include "embedded_size.hpp"
#include "scene.hpp"

namespace corvanth::svg {

// The size a source of source_w x source_h pixels is embedded at when it
// covers w x h local units under `transform` at `dpi` (200 when not finite
// and above 0). nullopt when the rule keeps the source as it is (a zero
// source side, a target that is not finite and above 0).
std::optional<PixelSize> embedded_size(std::uint32_t source_w, std::uint32_t source_h, double w,
                                       double h, const Affine& transform, double dpi);

// Appends the <image> element of `node`, or nothing when its pixels cannot
// be encoded (a zero side, or a buffer that is not width x height x 4 bytes:
// the raster backend skips those images too).
void append_image_element(std::string& out, const ImageNode& node, const Affine& transform,
                          double dpi);

}  // namespace corvanth::svg
