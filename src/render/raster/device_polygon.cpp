/*
 * Sets cairo's path to a polygon given in device pixels. If every point lies inside the canvas
 * grown by kSafeMargin, the polygon goes in unchanged. Otherwise it is first cut to that box one
 * side at a time. Edge tests one side of the box and finds where a polygon edge crosses it,
 * clip_polygon applies the four sides in turn, and add_polygon emits the result as one closed
 * subpath.
 */
#include "device_polygon.hpp"

#include <vector>

namespace corvanth::raster {

namespace {

// One side of the keep box: points with inside(p) are kept.
struct Edge {
    int axis;      // 0 x, 1 y
    double value;  // the boundary
    bool keep_greater;
    bool inside(Point p) const {
        const double v = axis == 0 ? p.x : p.y;
        return keep_greater ? v >= value : v <= value;
    }
    Point cross(Point a, Point b) const {
        const double av = axis == 0 ? a.x : a.y, bv = axis == 0 ? b.x : b.y;
        // The two ends are on opposite sides of the boundary, so bv differs from av and s lies in
        // [0, 1].
        const double s = (value - av) / (bv - av);
        Point p = lerp(a, b, s);
        (axis == 0 ? p.x : p.y) = value;
        return p;
    }
};

// Sutherland-Hodgman against a convex box: the winding number of every point
// inside the box is unchanged.
std::vector<Point> clip_polygon(std::vector<Point> polygon, const Box& box) {
    const Edge edges[] = {{0, box.left, true}, {0, box.right, false}, {1, box.top, true},
                          {1, box.bottom, false}};
    for (const Edge& edge : edges) {
        // Once a side has cut everything away, the later sides have nothing left to cut.
        if (polygon.empty()) break;
        std::vector<Point> out;
        out.reserve(polygon.size() + 4);
        // Starting from the last point makes the first edge the one from back to front, so the
        // polygon is treated as closed.
        Point prev = polygon.back();
        for (Point cur : polygon) {
            const bool cur_in = edge.inside(cur), prev_in = edge.inside(prev);
            if (cur_in) {
                if (!prev_in) out.push_back(edge.cross(prev, cur));
                out.push_back(cur);
            } else if (prev_in) {
                out.push_back(edge.cross(prev, cur));
            }
            prev = cur;
        }
        polygon = std::move(out);
    }
    return polygon;
}

void add_polygon(cairo_t* cr, std::span<const Point> polygon) {
    // Fewer than three points enclose nothing, so the path stays as set_device_polygon cleared it.
    if (polygon.size() < 3) return;
    cairo_move_to(cr, polygon[0].x, polygon[0].y);
    for (std::size_t i = 1; i < polygon.size(); ++i) cairo_line_to(cr, polygon[i].x, polygon[i].y);
    cairo_close_path(cr);
}

}  // namespace

void set_device_polygon(cairo_t* cr, std::span<const Point> polygon, int width, int height) {
    cairo_new_path(cr);
    const Box keep = Box::of(0, 0, width, height).expanded(kSafeMargin);
    // Points already within the box skip the copy and the clipping.
    bool inside = true;
    for (const Point& p : polygon)
        inside = inside && p.x >= keep.left && p.x <= keep.right && p.y >= keep.top &&
                 p.y <= keep.bottom;
    if (inside) {
        add_polygon(cr, polygon);
        return;
    }
    const std::vector<Point> clipped = clip_polygon({polygon.begin(), polygon.end()}, keep);
    add_polygon(cr, clipped);
}

}  // namespace corvanth::raster
