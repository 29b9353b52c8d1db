// Contour lines of a grid at several levels, in grid coordinates
// (x = column, y = row).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "contour_stitch.hpp"
#include "refusal.hpp"

namespace corvanth::data {

struct ContourLine {
    std::size_t level_index;  // position of the level in the request
    Polyline line;
};

// Every level in the order given, each with its open lines first and then
// its closed ones. Refused (invalid value) when the grid shape does not fit
// the values; a grid narrower or shorter than 2 has no lines.
Refusable<std::vector<ContourLine>> contour_lines(std::span<const double> values,
                                                  std::uint32_t w, std::uint32_t h,
                                                  std::span<const double> levels);

}  // namespace corvanth::data
