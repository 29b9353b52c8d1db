// Images in SVG: the <image> element carrying an image, at the size shared
// with the PDF backend, as a base64 PNG.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "affine.hpp"
#include "embedded_size.hpp"
#include "scene.hpp"

namespace corvanth::svg {

// Appends the <image> element of `node`, or nothing when its pixels cannot
// be encoded (a zero side, or a buffer that is not width x height x 4 bytes:
// the raster backend skips those images too).
void append_image_element(std::string& out, const ImageNode& node, const Affine& transform,
                          double dpi);

}  // namespace corvanth::svg
