// Rows and columns of the figure grid: fixed gaps between tracks, the rest
// shared out by weight.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

namespace corvanth {

// v when v > 0, else 0; a NaN becomes 0.
inline double clamp0(double v) { return v > 0 ? v : 0.0; }

struct Tracks {
    std::vector<double> sizes;
    // From the grid origin: offsets[i + 1] = offsets[i] + sizes[i] + gap.
    std::vector<double> offsets;
};

// n tracks in `total` points with `gap` between neighbours. The ratios weigh
// the tracks only when there are exactly n of them, all finite and > 0;
// otherwise every track weighs the same.
Tracks tracks(std::size_t n, const std::optional<std::vector<double>>& ratios, double total,
              double gap);

}  // namespace corvanth
