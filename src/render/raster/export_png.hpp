// Scene to PNG file bytes: render, unpremultiply for transparent output,
// encode with the dpi recorded.
#pragma once

#include "bytes.hpp"
#include "result.hpp"
#include "scene.hpp"

namespace corvanth::raster {

// An unusable dpi (not finite, not above 0) is 72. Errors are the render's
// and the encoder's messages.
Result<Bytes> scene_to_png(const Scene& scene, double dpi, bool transparent);

}  // namespace corvanth::raster
