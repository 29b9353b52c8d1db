// The orthographic camera of 3D plots: the screen extent of the unit data
// cube, and data vertices mapped to device coordinates plus a depth.
#pragma once

#include <array>
#include <span>
#include <vector>

namespace corvanth {

using Vec3 = std::array<double, 3>;

struct Camera {
    Vec3 view;   // the view direction, unit length (zero when undefined)
    Vec3 right;  // up x view, horizontal; (1, 0, 0) when looking straight down or up
    Vec3 up;     // view x right
};

// elev and azim in degrees.
Camera make_camera(double elev, double azim);

struct ScreenBox {
    double min_x, max_x, min_y, max_y;
};

// Screen extent of the cube [-0.5, 0.5]^3 seen by the camera.
ScreenBox cube_screen_bbox(double elev, double azim);

// The data box that maps to [-0.5, 0.5]^3.
struct DataBox {
    double xmin, xspan, ymin, yspan, zmin, zspan;
};

// Device position of the screen point (scx, scy): (ccx, ccy); scale points
// per screen unit.
struct ScreenMap {
    double ccx, ccy, scx, scy, scale;
};

struct Projected {
    std::vector<double> x, y, depth;  // depth grows along the view direction
};

// Over the shortest of the three arrays; non-finite input gives non-finite output.
Projected project3d(std::span<const double> xs, std::span<const double> ys,
                    std::span<const double> zs, const Camera& camera, const DataBox& box,
                    const ScreenMap& screen);

}  // namespace corvanth
