// Node builders of scatter markers: one shape from a one-character code,
// stamped at every usable mapped data point.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "fast_paths.hpp"
#include "scene.hpp"

namespace corvanth {

// The flattening tolerance of circle markers, in device units.
constexpr double kMarkerCircleTolerance = 0.2;

// The shape for a marker code, centred on (0, 0) with radius r (y down):
// "+", "x", "s", "D", "^", "v"; every other code, and every string that is
// not exactly one character, is the circle.
PathData marker_shape(std::string_view code, double radius);

// "+" and "x" enclose no area: they are drawn as strokes.
bool is_open_stroke_marker(std::string_view code);

struct MarkerStyle {
    std::string_view code;
    double diameter = 0.0;
    std::optional<Color> edge_color;
    double edge_width = 1.0;
};

// One fill colour for every stamp; open-stroke codes are stroked instead,
// at least 1.0 wide. The node is built even when no point is usable.
MarkersNode build_markers_node(std::span<const double> xs, std::span<const double> ys,
                               const DeviceMapping& mapping, const MarkerStyle& style,
                               Color fill_color);

// One colour per point, dropped together with its point; the first
// surviving colour is the node's fill, and there is no fill when no point
// survives. Open-stroke codes are not filled: they are stroked as in the
// uniform call, each in its point's colour unless an edge colour is given.
MarkersNode build_colored_markers_node(std::span<const double> xs, std::span<const double> ys,
                                       const DeviceMapping& mapping, const MarkerStyle& style,
                                       std::span<const Color> colors);

}  // namespace corvanth
