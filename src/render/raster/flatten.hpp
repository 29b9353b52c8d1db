// Curves as polylines within a tolerance, by halving: a piece is flat enough
// when its control points lie within the tolerance of the points a third and
// two thirds along its chord, the flatness test of cairo's own spline
// decomposition at cairo's default tolerance, so curves look as they did.
#pragma once

#include <cmath>

#include "affine.hpp"

namespace corvanth::raster {

constexpr double kFlattenTolerance = 0.1;  // device pixels
constexpr int kMaxSplitDepth = 40;

// Calls out(point) for the end of every piece of the cubic, p3 last. A piece
// for which near(p0, p1, p2, p3) is false is not refined: its chord stands
// in for it (callers pass a test of whether the control polygon can come
// near what is drawn).
template <typename Near, typename Out>
void flatten_cubic(Point p0, Point p1, Point p2, Point p3, double tolerance, Near&& near,
                   Out&& out, int depth = 0) {
    const double d1x = p1.x - (2 * p0.x + p3.x) / 3, d1y = p1.y - (2 * p0.y + p3.y) / 3;
    const double d2x = p2.x - (p0.x + 2 * p3.x) / 3, d2y = p2.y - (p0.y + 2 * p3.y) / 3;
    const double t2 = tolerance * tolerance;
    const bool flat = d1x * d1x + d1y * d1y <= t2 && d2x * d2x + d2y * d2y <= t2;
    if (flat || depth >= kMaxSplitDepth || !near(p0, p1, p2, p3)) {
        out(p3);
        return;
    }
    const Point a = lerp(p0, p1, 0.5), b = lerp(p1, p2, 0.5), c = lerp(p2, p3, 0.5);
    const Point ab = lerp(a, b, 0.5), bc = lerp(b, c, 0.5);
    const Point mid = lerp(ab, bc, 0.5);
    flatten_cubic(p0, a, ab, mid, tolerance, near, out, depth + 1);
    flatten_cubic(mid, bc, c, p3, tolerance, near, out, depth + 1);
}

// A quadratic curve as the cubic it is.
inline void quad_as_cubic(Point p0, Point c, Point p1, Point& c1, Point& c2) {
    c1 = {p0.x + (c.x - p0.x) * (2.0 / 3), p0.y + (c.y - p0.y) * (2.0 / 3)};
    c2 = {p1.x + (c.x - p1.x) * (2.0 / 3), p1.y + (c.y - p1.y) * (2.0 / 3)};
}

}  // namespace corvanth::raster
