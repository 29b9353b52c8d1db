// Node builders behind the general drawing calls: paths, groups and images.
// They store what they are given; backends decide about degenerate geometry.
#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "scene.hpp"

namespace corvanth {

// Style strings: exact, case-sensitive; anything unrecognised is the default.
LineCap parse_cap(std::string_view name);         // "square", "round", else Butt
LineJoin parse_join(std::string_view name);       // "miter", "bevel", else Round
FillRule parse_fill_rule(std::string_view name);  // "evenodd", else NonZero

struct StrokeStyle {
    std::optional<Color> color;  // no colour, no stroke
    double width = 1.0;
    std::optional<std::vector<float>> dash;
    std::string_view cap = "butt";
    std::string_view join = "round";
};

// The stroke a drawing call stores; dash lists under two entries mean solid.
std::optional<Stroke> make_stroke(const StrokeStyle& style);

// MoveTo the first point, LineTo the rest, Close when asked; no points, no elements.
PathData polyline_path(const std::vector<Point>& points, bool close);

PathNode build_path_node(const std::vector<Point>& points, const StrokeStyle& stroke,
                         std::optional<Color> fill, bool close, std::string_view fill_rule);

struct GroupClip {
    std::optional<std::array<double, 4>> rect;    // x, y, w, h
    std::optional<std::array<double, 3>> circle;  // cx, cy, r; wins over rect
};

Group build_group(const Affine& transform, const GroupClip& clip, float opacity);

// Normalises (x, y, w, h) into x0 <= x1, y0 <= y1, NaN-tolerant.
ImageNode place_image(ImageData image, double x, double y, double w, double h);

struct ImageFlip {
    bool x = false;
    bool y = false;
};

// Resolves flips into pixel order when the buffer holds the whole image;
// a short buffer is stored unchanged.
ImageNode build_image_node(Bytes rgba, std::uint32_t width, std::uint32_t height, double x,
                           double y, double w, double h, ImageFlip flip);

}  // namespace corvanth
