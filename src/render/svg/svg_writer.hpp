// SvgWriter: turns the scene's nodes into SVG elements (the body) and the
// clip paths and marker shapes they refer to (the definitions).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "affine.hpp"
#include "collect_fonts.hpp"
#include "scene.hpp"

namespace corvanth::svg {

struct SvgWriter {
    // The composed transform of the groups being written; only the image
    // resolution rule reads it (groups are written as attributes).
    Affine transform;
    double dpi = 200.0;
    std::uint32_t clip_count = 0;    // next clip id: "clip{n}"
    std::uint32_t marker_count = 0;  // next marker shape id: "m{n}"
    FontList fonts;
    std::string body;
    std::string defs;

    // Appends one node and its descendants to body (and defs).
    void render_node(const Node& node);
};

}  // namespace corvanth::svg
