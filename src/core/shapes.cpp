/*
 * Builds clip paths: a rectangle as four lines, and a circle as n cubic arcs, where circle_arcs
 * picks n from the radius-to-tolerance ratio along with the arm length each arc's control points
 * use.
 */
#include "shapes.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace corvanth {

PathData rectangle_path(double x, double y, double w, double h) {
    return {MoveTo{{x, y}}, LineTo{{x + w, y}}, LineTo{{x + w, y + h}}, LineTo{{x, y + h}},
            Close{}};
}

CircleArcs circle_arcs(double r, double tolerance) {
    constexpr double kFourArcLimit = 5099.959200326397;
    double s = std::fabs(r) / tolerance;
    // Example: r = 100 at tolerance 0.05 gives s = 2000, below the limit, so four arcs.
    if (s < kFourArcLimit) return {4, 0.551915024494};
    // s is finite here; the sixth root grows slowly but without bound.
    double wanted = std::ceil(std::pow(1.1163 * s, 1.0 / 6.0));
    unsigned n = wanted >= kMaxCircleArcs ? kMaxCircleArcs : static_cast<unsigned>(wanted);
    // The arm is (4/3) times the tangent of a quarter of each arc's angle 2π/n.
    return {n, (4.0 / 3.0) * std::tan(std::numbers::pi / (2.0 * n))};
}

PathData circle_path(double cx, double cy, double r, double tolerance) {
    if (!std::isfinite(r)) return {};
    CircleArcs arcs = circle_arcs(r, tolerance);
    const unsigned n = arcs.count;
    const double k = arcs.arm;
    const double step = 2.0 * std::numbers::pi / n;

    PathData path;
    path.reserve(n + 2, 3 * std::size_t(n) + 1);
    path.push_back(MoveTo{{cx + r, cy}});
    for (unsigned i = 1; i <= n; ++i) {
        double t0 = step * (i - 1);
        double t1 = step * i;
        double s0 = std::sin(t0), c0 = std::cos(t0);
        // The last arc ends exactly on the start point rather than at the rounded sine and cosine
        // of 2π, so Close leaves no gap.
        double s1 = i == n ? 0.0 : std::sin(t1);
        double c1 = i == n ? 1.0 : std::cos(t1);
        path.push_back(CubicTo{{cx + r * (c0 - k * s0), cy + r * (s0 + k * c0)},
                               {cx + r * (c1 + k * s1), cy + r * (s1 - k * c1)},
                               {cx + r * c1, cy + r * s1}});
    }
    path.push_back(Close{});
    return path;
}

}  // namespace corvanth
