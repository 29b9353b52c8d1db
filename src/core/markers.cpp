#include "markers.hpp"

#include <bit>
#include <cmath>
#include <cstdint>

#include "huge_pages.hpp"
#include "shapes.hpp"

namespace corvanth {

namespace {

constexpr std::uint64_t kExponentBits = 0x7FF0000000000000ull;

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

// A coordinate is finite unless its exponent field is all ones; a test on
// the bits, unlike a floating-point comparison, vectorises.
inline bool finite_bits(double v) {
    return (std::bit_cast<std::uint64_t>(v) & kExponentBits) != kExponentBits;
}

// Open strokes are at least 1.0 wide; a NaN width counts as 1.0 (std::max
// would keep the NaN).
double open_stroke_width(double edge_width) { return edge_width >= 1.0 ? edge_width : 1.0; }

// Puts the usable points of one mapped block at the front of `points` and
// returns their number; also(k, j) copies whatever travels with point j of
// the block to place k. The block is written out whole first; when every
// point is usable (the common case) that is all. Otherwise the compaction
// moves every point and advances only past usable ones, so that no branch
// depends on the data.
template <typename PointAt, typename Also>
std::size_t compact_block(PointAt point_at, std::size_t count, Point* points, Also&& also) {
    bool all_usable = true;
    for (std::size_t j = 0; j < count; ++j) {
        const Point p = point_at(j);
        points[j] = p;
        all_usable &= finite_bits(p.x) & finite_bits(p.y);
    }
    if (all_usable) {
        for (std::size_t j = 0; j < count; ++j) also(j, j);
        return count;
    }
    std::size_t k = 0;
    for (std::size_t j = 0; j < count; ++j) {
        const Point p = points[j];
        points[k] = p;
        also(k, j);
        k += std::size_t(finite_bits(p.x) & finite_bits(p.y));
    }
    return k;
}

// The point vector of a node: room for every input point, in pages that
// fault in 2 MiB at a time.
std::vector<Point> point_buffer(std::size_t n) {
    std::vector<Point> points;
    points.reserve(n);
    advise_huge_pages(points.data(), n * sizeof(Point));
    return points;
}

std::vector<Point> usable_points(std::span<const double> xs, std::span<const double> ys,
                                 const DeviceMapping& mapping) {
    std::vector<Point> points = point_buffer(std::min(xs.size(), ys.size()));
    Point block[kMappingBlock];
    map_point_blocks(xs, ys, mapping, [&](auto point_at, std::size_t count) {
        const std::size_t k =
            compact_block(point_at, count, block, [](std::size_t, std::size_t) {});
        points.insert(points.end(), block, block + k);
    });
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
        node.stroke = marker_edge(style.edge_color.value_or(fill_color),
                                  open_stroke_width(style.edge_width));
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
    node.points = point_buffer(n);
    std::vector<Color> kept_colors;
    kept_colors.reserve(n);
    advise_huge_pages(kept_colors.data(), n * sizeof(Color));
    Point block[kMappingBlock];
    Color block_colors[kMappingBlock];
    const Color* next_colors = colors.data();  // the colours of the block being mapped
    auto keep_colour = [&](std::size_t to, std::size_t j) { block_colors[to] = next_colors[j]; };
    map_point_blocks(xs.first(n), ys.first(n), mapping, [&](auto point_at, std::size_t count) {
        const std::size_t k = compact_block(point_at, count, block, keep_colour);
        node.points.insert(node.points.end(), block, block + k);
        kept_colors.insert(kept_colors.end(), block_colors, block_colors + k);
        next_colors += count;
    });
    node.fill_rule = FillRule::NonZero;
    if (is_open_stroke_marker(style.code)) {
        // Without an edge colour the node's stroke colour stands for the
        // first point's, as the fill colour does for filled shapes.
        const double width = open_stroke_width(style.edge_width);
        if (style.edge_color)
            node.stroke = marker_edge(*style.edge_color, width);
        else if (!kept_colors.empty())
            node.stroke = marker_edge(kept_colors.front(), width);
        node.colors_stroke = !style.edge_color;
    } else {
        if (!kept_colors.empty()) node.fill = kept_colors.front();
        if (style.edge_color) node.stroke = marker_edge(*style.edge_color, style.edge_width);
    }
    node.colors = std::move(kept_colors);
    return node;
}

}  // namespace corvanth
