// Where each verb of a rasteriser path finds its points and its subpath, so
// that any verb can be drawn on its own: banded renders draw only the verbs
// that reach a band.
#pragma once

#include <cstdint>
#include <vector>

#include "raster_path.hpp"

namespace corvanth::raster {

struct PathLayout {
    struct Subpath {
        std::uint32_t move = 0;        // the move verb; it stands for the closing edge
        std::uint32_t end = 0;         // one past the last segment verb
        std::uint32_t last_point = 0;  // the subpath's last point
        bool closed = false;
    };
    std::vector<Subpath> subpaths;
    std::vector<std::uint32_t> verb_point;  // the verb's first point (a close: the next one)
    std::vector<std::uint32_t> verb_subpath;
};

PathLayout layout_of(const RasterPath& path);

inline int verb_point_count(Verb v) {
    return v == Verb::Move || v == Verb::Line ? 1 : v == Verb::Quad ? 2 : v == Verb::Cubic ? 3 : 0;
}

}  // namespace corvanth::raster
