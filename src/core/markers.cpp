#include "markers.hpp"

#include <cmath>

#include "shapes.hpp"

namespace corvanth {

namespace {

// A closed polygon through the given corners, in units of r.
PathData closed_polygon(std::initializer_list<Point> corners, double r) {
    PathData path;
    path.reserve(corners.size() + 1);
    bool first = true;
    for (Point c : corners) {
        const Point p{c.x * r, c.y * r};
        if (first)
            path.move_to(p);
        else
            path.line_to(p);
        first = false;
    }
    path.close();
    return path;
}

// Two open strokes, each given by its two ends in units of r.
PathData two_strokes(Point a0, Point a1, Point b0, Point b1, double r) {
    auto scaled = [r](Point p) { return Point{p.x * r, p.y * r}; };
    return {MoveTo{scaled(a0)}, LineTo{scaled(a1)}, MoveTo{scaled(b0)}, LineTo{scaled(b1)}};
}

Stroke marker_edge(Color color, double width) {
    Stroke stroke;
    stroke.color = color;
    stroke.width = width;
    stroke.cap = LineCap::Round;
    stroke.join = LineJoin::Round;
    return stroke;
}

std::vector<Point> usable_points(std::span<const double> xs, std::span<const double> ys,
                                 const DeviceMapping& mapping) {
    std::vector<Point> points;
    points.reserve(std::min(xs.size(), ys.size()));
    map_points(xs, ys, mapping, [&](Point p) { points.push_back(p); }, [] {});
    return points;
}

}  // namespace

PathData marker_shape(std::string_view code, double r) {
    const char c = code.size() == 1 ? code[0] : '\0';
    switch (c) {
        case '+': return two_strokes({-1, 0}, {1, 0}, {0, -1}, {0, 1}, r);
        case 'x': return two_strokes({-1, -1}, {1, 1}, {-1, 1}, {1, -1}, r);
        case 's': return closed_polygon({{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}, r);
        case 'D': return closed_polygon({{0, -1}, {0.8, 0}, {0, 1}, {-0.8, 0}}, r);
        case '^': return closed_polygon({{0, -1}, {0.95, 0.8}, {-0.95, 0.8}}, r);
        case 'v': return closed_polygon({{0, 1}, {-0.95, -0.8}, {0.95, -0.8}}, r);
        default: return circle_path(0.0, 0.0, r, kMarkerCircleTolerance);
    }
}

bool is_open_stroke_marker(std::string_view code) { return code == "+" || code == "x"; }

MarkersNode build_markers_node(std::span<const double> xs, std::span<const double> ys,
                               const DeviceMapping& mapping, const MarkerStyle& style,
                               Color fill_color) {
    MarkersNode node;
    node.marker = marker_shape(style.code, style.diameter * 0.5);
    node.points = usable_points(xs, ys, mapping);
    node.fill_rule = FillRule::NonZero;
    if (is_open_stroke_marker(style.code)) {
        // A NaN width counts as 1.0; std::max would keep the NaN.
        const double width = style.edge_width >= 1.0 ? style.edge_width : 1.0;
        node.stroke = marker_edge(style.edge_color.value_or(fill_color), width);
    } else {
        node.fill = fill_color;
        if (style.edge_color) node.stroke = marker_edge(*style.edge_color, style.edge_width);
    }
    return node;
}

MarkersNode build_colored_markers_node(std::span<const double> xs, std::span<const double> ys,
                                       const DeviceMapping& mapping, const MarkerStyle& style,
                                       std::span<const Color> colors) {
    const std::size_t n = std::min({xs.size(), ys.size(), colors.size()});
    MarkersNode node;
    node.marker = marker_shape(style.code, style.diameter * 0.5);
    std::vector<Color> kept_colors;
    node.points.reserve(n);
    kept_colors.reserve(n);
    with_point_mapper(mapping, [&](auto map) {
        for (std::size_t i = 0; i < n; ++i) {
            const Point p = map(xs[i], ys[i]);
            if (!usable(p)) continue;
            node.points.push_back(p);
            kept_colors.push_back(colors[i]);
        }
    });
    if (!kept_colors.empty()) node.fill = kept_colors.front();
    node.fill_rule = FillRule::NonZero;
    if (style.edge_color) node.stroke = marker_edge(*style.edge_color, style.edge_width);
    node.colors = std::move(kept_colors);
    return node;
}

}  // namespace corvanth
