/*
 * Turns a path into accumulator edges one verb at a time, mapping each point through the
 * transform. Lines go in as they are, quadratics are raised to cubics, and cubics are flattened.
 * Each move adds the edge from its subpath's last point back to the move point, so every subpath
 * fills as closed. Curve pieces whose control polygon stays far from the region keep their chord
 * instead of being refined.
 */
#include "fill_edges.hpp"

#include <initializer_list>

#include "flatten.hpp"

namespace corvanth::raster {

namespace {

Point mapped(const RasterPath& path, std::size_t i, const Affine& t) {
    return t.apply({path.points[i].x, path.points[i].y});
}

// Whether a curve's control polygon comes within reach of the region: the
// region grown by a wide margin, as the curves' pieces near the region then
// come out as they always did. Elsewhere a chord adds the same cover to
// every row of the region.
constexpr double kCurveMargin = 2097152.0;  // 2^21 px

bool near_region(const CoverageAccumulator& acc, std::initializer_list<Point> pts) {
    // The box of the control points contains the curve piece, so a box far from the region means
    // the piece is too.
    double top = pts.begin()->y, bottom = top, left = pts.begin()->x, right = left;
    for (Point p : pts) {
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
        left = std::min(left, p.x);
        right = std::max(right, p.x);
    }
    return bottom > -kCurveMargin && top < acc.height() + kCurveMargin && right > -kCurveMargin &&
           left < acc.width() + kCurveMargin;
}

}  // namespace

void add_fill_verb(CoverageAccumulator& acc, const RasterPath& path, const PathLayout& layout,
                   std::size_t v, const Affine& t) {
    const std::uint32_t k = layout.verb_point[v];
    switch (path.verbs[v]) {
        case Verb::Move: {
            const PathLayout::Subpath& sub = layout.subpaths[layout.verb_subpath[v]];
            // A subpath with no point beyond its move adds no closing edge.
            if (sub.last_point == k) return;
            const Point a = mapped(path, sub.last_point, t), b = mapped(path, k, t);
            acc.add_line(a.x, a.y, b.x, b.y);
            return;
        }
        case Verb::Line: {
            // A line starts at the point just before its own.
            const Point a = mapped(path, k - 1, t), b = mapped(path, k, t);
            acc.add_line(a.x, a.y, b.x, b.y);
            return;
        }
        case Verb::Quad:
        case Verb::Cubic: {
            const Point p0 = mapped(path, k - 1, t);
            Point c1, c2, p3;
            if (path.verbs[v] == Verb::Quad) {
                p3 = mapped(path, k + 1, t);
                quad_as_cubic(p0, mapped(path, k, t), p3, c1, c2);
            } else {
                c1 = mapped(path, k, t);
                c2 = mapped(path, k + 1, t);
                p3 = mapped(path, k + 2, t);
            }
            // prev holds the end of the last piece emitted, starting at p0, so the edges form one
            // unbroken chain that flatten_cubic ends at p3.
            Point prev = p0;
            flatten_cubic(
                p0, c1, c2, p3, kFlattenTolerance,
                [&](Point a, Point b, Point c, Point d) { return near_region(acc, {a, b, c, d}); },
                [&](Point p) {
                    acc.add_line(prev.x, prev.y, p.x, p.y);
                    prev = p;
                });
            return;
        }
        // Close adds nothing, since the closing edge comes from the subpath's Move verb.
        case Verb::Close: return;
    }
}

void add_fill_edges(CoverageAccumulator& acc, const RasterPath& path, const PathLayout& layout,
                    const Affine& t) {
    for (std::size_t v = 0; v < path.verbs.size(); ++v) add_fill_verb(acc, path, layout, v, t);
}

}  // namespace corvanth::raster
