// Scene to one SVG document: header, definitions (embedded fonts, clip paths,
// marker shapes) when there are any, the page's elements in drawing order.
#pragma once

#include <string>

#include "scene.hpp"

namespace corvanth::svg {

// Every scene gives a document; `dpi` only sets the pixel resolution of
// embedded images (200 when not finite and above 0). The page size is
// written as stored.
std::string scene_to_svg(const Scene& scene, double dpi);

}  // namespace corvanth::svg
