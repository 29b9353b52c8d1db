// The work estimate that decides whether a render is split into bands:
// paths by element count times device rows, glyphs by device type size,
// images at one unit per 32 device pixels, markers by count times area.
#pragma once

#include <cstdint>
#include <vector>

#include "scene.hpp"

namespace corvanth::raster {

// Sums and products wrap in 64 bits; floats convert with saturation.
std::uint64_t scene_work(const std::vector<Node>& nodes, const Affine& transform);

}  // namespace corvanth::raster
