#include "dash_window.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace corvanth::raster {

namespace {

// A point in the segment's own frame: a along the line, u across it (both
// in user units, u towards the left offset).
struct Frame {
    double a, u;
};

// The part of a convex polygon on one side of the line u = limit (below it
// when `below`), by Sutherland-Hodgman.
std::vector<Frame> clip_u(const std::vector<Frame>& polygon, double limit, bool below) {
    std::vector<Frame> out;
    const auto inside = [&](const Frame& f) { return below ? f.u <= limit : f.u >= limit; };
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const Frame& from = polygon[i];
        const Frame& to = polygon[(i + 1) % polygon.size()];
        if (inside(from)) out.push_back(from);
        if (inside(from) != inside(to)) {
            const double k = (limit - from.u) / (to.u - from.u);
            out.push_back(Frame{from.a + (to.a - from.a) * k, limit});
        }
    }
    return out;
}

// How far along the line a cap reaches past a dash's end at distance u
// from the line.
double cap_reach(LineCap cap, double h, double u) {
    switch (cap) {
        case LineCap::Square: return h;
        case LineCap::Round: return std::sqrt(std::max(0.0, h * h - u * u));
        default: return 0.0;
    }
}

}  // namespace

DashWindow dash_window(const StrokeContext& ctx, Point a, Point d, double period, double max_gap) {
    DashWindow window;
    const Affine& t = ctx.t;
    const double h = ctx.half_width;
    const Point p = t.apply(a);
    // Device offsets of one user unit along the line and across it.
    const Point along{t.a * d.x + t.c * d.y, t.b * d.x + t.d * d.y};
    const Point across{-(t.a * d.y) + t.c * d.x, -(t.b * d.y) + t.d * d.x};
    const double det = along.x * across.y - along.y * across.x;
    if (!(std::isfinite(det) && det != 0.0 && std::isfinite(p.x) && std::isfinite(p.y) &&
          std::isfinite(h)))
        return window;

    // The region, widened for anti-aliasing, in the segment's frame.
    constexpr double kMargin = 2.0;
    const double left = ctx.region_left - kMargin, right = ctx.region_right + kMargin;
    const double top = ctx.region_top - kMargin, bottom = ctx.region_bottom + kMargin;
    std::vector<Frame> region;
    for (const Point c : {Point{left, top}, Point{right, top}, Point{right, bottom},
                          Point{left, bottom}}) {
        const double dx = c.x - p.x, dy = c.y - p.y;
        const Frame f{(dx * across.y - dy * across.x) / det, (along.x * dy - along.y * dx) / det};
        if (!(std::isfinite(f.a) && std::isfinite(f.u))) return window;
        region.push_back(f);
    }
    window.known = true;

    // What of it the pen's band covers.
    const std::vector<Frame> band = clip_u(clip_u(region, h, true), -h, false);
    if (band.empty()) {
        window.empty = true;
        return window;
    }
    double a_min = band[0].a, a_max = band[0].a;
    double u_low = band[0].u, u_high = band[0].u;
    for (const Frame& f : band) {
        a_min = std::min(a_min, f.a);
        a_max = std::max(a_max, f.a);
        u_low = std::min(u_low, f.u);
        u_high = std::max(u_high, f.u);
    }
    const double u_nearest = u_low <= 0.0 && u_high >= 0.0 ? 0.0 : std::min(std::fabs(u_low), std::fabs(u_high));
    const double u_farthest = std::max(std::fabs(u_low), std::fabs(u_high));

    // The frame's coordinates carry the rounding of device coordinates as
    // large as the segment's start or the region's corners: the window is
    // widened by far more than that, and by a relative part for its own ends.
    const double magnitude = std::fabs(p.x) + std::fabs(p.y) + std::fabs(left) + std::fabs(right) +
                             std::fabs(top) + std::fabs(bottom);
    const double slack = 16.0 * std::numeric_limits<double>::epsilon() * magnitude *
                             (std::fabs(across.x) + std::fabs(across.y)) / std::fabs(det) +
                         1e-12 * (std::fabs(a_min) + std::fabs(a_max));
    const double reach = cap_reach(ctx.cap, h, u_nearest);
    window.lo = a_min - reach - slack;
    window.hi = a_max + reach + slack;

    const bool fine = period * std::hypot(along.x, along.y) < 0.01;
    const bool caps_close = ctx.cap != LineCap::Butt && max_gap <= 2.0 * cap_reach(ctx.cap, h, u_farthest);
    window.gaps_close = fine || caps_close;
    return window;
}

}  // namespace corvanth::raster
