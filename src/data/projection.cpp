/*
 * Builds an orthographic camera from elevation and azimuth in degrees and projects through it with
 * dot products onto its right, up and view axes. cube_screen_bbox projects the eight corners of
 * [-0.5, 0.5]^3 and keeps their screen extremes. project3d first maps data through DataBox into
 * that cube, then through ScreenMap into device points.
 */
#include "projection.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace corvanth {

namespace {

// Squared lengths below this count as no direction.
constexpr double kTiny = 1e-12;

double dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// Unit vector along a, or zero when a is too short to have a direction.
Vec3 normalised(const Vec3& a) {
    const double length = std::sqrt(dot(a, a));
    if (length < kTiny) return {0, 0, 0};
    return {a[0] / length, a[1] / length, a[2] / length};
}

double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

}  // namespace

Camera make_camera(double elev, double azim) {
    // Example: elev 0, azim 0 gives view (1, 0, 0), right (0, 1, 0), up (0, 0, 1).
    const double ce = std::cos(radians(elev)), se = std::sin(radians(elev));
    const double ca = std::cos(radians(azim)), sa = std::sin(radians(azim));
    Camera camera;
    camera.view = normalised({ce * ca, ce * sa, se});
    // up x view with up = (0, 0, 1); undefined when looking along the z axis,
    // where the x axis serves as "right".
    Vec3 right = {-camera.view[1], camera.view[0], 0.0};
    // At elev 90, cos(elev) is about 6e-17, so right is near zero and is replaced.
    if (dot(right, right) < kTiny) right = {1.0, 0.0, 0.0};
    camera.right = normalised(right);
    camera.up = cross(camera.view, camera.right);
    return camera;
}

ScreenBox cube_screen_bbox(double elev, double azim) {
    const Camera camera = make_camera(elev, azim);
    ScreenBox box{};
    for (int corner = 0; corner < 8; ++corner) {
        // Bits 0, 1 and 2 of corner choose the sign of x, y and z.
        const Vec3 p = {corner & 1 ? 0.5 : -0.5, corner & 2 ? 0.5 : -0.5, corner & 4 ? 0.5 : -0.5};
        const double sx = dot(p, camera.right), sy = dot(p, camera.up);
        // Seeded from the first corner so that a NaN camera gives NaN bounds.
        if (corner == 0) {
            box = ScreenBox{sx, sx, sy, sy};
            continue;
        }
        if (sx < box.min_x) box.min_x = sx;
        if (sx > box.max_x) box.max_x = sx;
        if (sy < box.min_y) box.min_y = sy;
        if (sy > box.max_y) box.max_y = sy;
    }
    return box;
}

Projected project3d(std::span<const double> xs, std::span<const double> ys,
                    std::span<const double> zs, const Camera& camera, const DataBox& box,
                    const ScreenMap& screen) {
    const std::size_t n = std::min({xs.size(), ys.size(), zs.size()});
    Projected out;
    out.x.resize(n);
    out.y.resize(n);
    out.depth.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        // xmin maps to -0.5 and xmin + xspan to 0.5; a zero span gives non-finite output.
        const Vec3 p = {(xs[i] - box.xmin) / box.xspan - 0.5, (ys[i] - box.ymin) / box.yspan - 0.5,
                        (zs[i] - box.zmin) / box.zspan - 0.5};
        out.x[i] = screen.ccx + (dot(p, camera.right) - screen.scx) * screen.scale;
        // Subtracted, so points higher on screen get smaller device y.
        out.y[i] = screen.ccy - (dot(p, camera.up) - screen.scy) * screen.scale;
        out.depth[i] = dot(p, camera.view);
    }
    return out;
}

}  // namespace corvanth
