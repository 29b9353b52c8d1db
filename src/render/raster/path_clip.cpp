// Far geometry: curves flattened where they come near the canvas, then
// clipped as polygons against the keep box.
#include "path_clip.hpp"

#include <cmath>
#include <initializer_list>
#include <vector>

namespace corvanth::raster {

namespace {

// A subpath flattened to device points; `closed` when it ended in a close.
struct Polyline {
    std::vector<Point> points;
    bool closed = false;
};

constexpr double kFlatness = 0.1;  // device pixels
constexpr int kMaxSplitDepth = 40;

Box hull_box(std::initializer_list<Point> points) {
    Box box;
    for (Point p : points) box.add(p.x, p.y);
    return box;
}

// Flattens a cubic, refining only the parts that come near `keep`: a part
// whose control box misses it is replaced by its chord, which lies inside
// that box and therefore misses it too.
void flatten_cubic(Point p0, Point p1, Point p2, Point p3, const Box& keep, int depth,
                   std::vector<Point>& out) {
    const double d1 = std::hypot(p1.x - (2 * p0.x + p3.x) / 3, p1.y - (2 * p0.y + p3.y) / 3);
    const double d2 = std::hypot(p2.x - (p0.x + 2 * p3.x) / 3, p2.y - (p0.y + 2 * p3.y) / 3);
    const bool flat = d1 <= kFlatness && d2 <= kFlatness;
    if (flat || depth >= kMaxSplitDepth || !hull_box({p0, p1, p2, p3}).intersects(keep)) {
        out.push_back(p3);
        return;
    }
    const Point a = lerp(p0, p1, 0.5), b = lerp(p1, p2, 0.5), c = lerp(p2, p3, 0.5);
    const Point ab = lerp(a, b, 0.5), bc = lerp(b, c, 0.5);
    const Point mid = lerp(ab, bc, 0.5);
    flatten_cubic(p0, a, ab, mid, keep, depth + 1, out);
    flatten_cubic(mid, bc, c, p3, keep, depth + 1, out);
}

std::vector<Polyline> flatten(const RasterPath& path, const Affine& t, const Box& keep) {
    std::vector<Polyline> lines;
    std::size_t k = 0;
    Point current{};
    auto map = [&](std::size_t i) { return t.apply({path.points[i].x, path.points[i].y}); };
    for (Verb verb : path.verbs) {
        switch (verb) {
            case Verb::Move:
                current = map(k++);
                lines.push_back({{current}, false});
                break;
            case Verb::Line:
                current = map(k++);
                lines.back().points.push_back(current);
                break;
            case Verb::Quad: {
                const Point c = map(k), p = map(k + 1);
                k += 2;
                flatten_cubic(current, lerp(current, c, 2.0 / 3), lerp(p, c, 2.0 / 3), p, keep, 0,
                              lines.back().points);
                current = p;
                break;
            }
            case Verb::Cubic: {
                const Point c1 = map(k), c2 = map(k + 1), p = map(k + 2);
                k += 3;
                flatten_cubic(current, c1, c2, p, keep, 0, lines.back().points);
                current = p;
                break;
            }
            case Verb::Close:
                lines.back().closed = true;
                break;
        }
    }
    return lines;
}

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
        const double s = (value - av) / (bv - av);
        Point p = lerp(a, b, s);
        (axis == 0 ? p.x : p.y) = value;
        return p;
    }
};

std::vector<Edge> edges_of(const Box& box) {
    return {{0, box.left, true}, {0, box.right, false}, {1, box.top, true}, {1, box.bottom, false}};
}

// Sutherland-Hodgman against a convex box: the winding number of every point
// inside the box is unchanged, which is all a fill needs.
std::vector<Point> clip_polygon(std::vector<Point> polygon, const Box& box) {
    for (const Edge& edge : edges_of(box)) {
        if (polygon.empty()) break;
        std::vector<Point> out;
        out.reserve(polygon.size() + 4);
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

}  // namespace

void emit_fill_clipped(cairo_t* cr, const RasterPath& path, const Affine& t, const Box& keep) {
    const std::vector<Polyline> lines = flatten(path, t, keep);
    for (const Polyline& line : lines) {
        const std::vector<Point> polygon = clip_polygon(line.points, keep);
        if (polygon.size() < 3) continue;
        cairo_move_to(cr, polygon[0].x, polygon[0].y);
        for (std::size_t i = 1; i < polygon.size(); ++i)
            cairo_line_to(cr, polygon[i].x, polygon[i].y);
        cairo_close_path(cr);
    }
}

}  // namespace corvanth::raster
