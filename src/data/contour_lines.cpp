/*
 * Traces each requested level's contour on its own task, then flattens the per-level lines into
 * one list tagged with each level's index.
 */
#include "contour_lines.hpp"

#include "grid_check.hpp"
#include "marching_squares.hpp"
#include "parallel.hpp"

namespace corvanth::data {

Refusable<std::vector<ContourLine>> contour_lines(std::span<const double> values,
                                                  std::uint32_t w, std::uint32_t h,
                                                  std::span<const double> levels) {
    if (auto refusal = check_grid("contour_lines", w, h, values.size())) return *refusal;
    std::vector<ContourLine> out;
    // Without two columns and two rows there is no cell for a line to cross.
    if (w < 2 || h < 2) return out;

    // Levels are independent: each is traced on its own task, then the
    // results are joined in level order.
    std::vector<std::vector<Polyline>> per_level(levels.size());
    parallel::for_each_index(levels.size(), [&](std::size_t i) {
        // Each task writes only its own slot, so the tasks share nothing but the values they read.
        per_level[i] = stitch_segments(iso_segments(values, w, h, levels[i]), w);
    });
    std::size_t total = 0;
    for (const auto& lines : per_level) total += lines.size();
    out.reserve(total);
    for (std::size_t i = 0; i < per_level.size(); ++i)
        for (Polyline& line : per_level[i]) out.push_back({i, std::move(line)});
    return out;
}

}  // namespace corvanth::data
