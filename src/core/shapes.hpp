// The two clip shapes the drawing calls build: rectangles and circles.
#pragma once

#include "path.hpp"

namespace corvanth {

// MoveTo(x, y), LineTo(x+w, y), LineTo(x+w, y+h), LineTo(x, y+h), Close.
PathData rectangle_path(double x, double y, double w, double h);

// The flattening tolerance of clip circles, in local units.
constexpr double kClipCircleTolerance = 0.05;

// Cubic arcs for a tolerance of 0.05 local units (clip circles; markers pass
// their own), clockwise on a y-down page from the rightmost point, ending
// with Close. The arc count is capped at kMaxCircleArcs, and a circle with a
// non-finite radius is empty, so no input can hang or exhaust memory.
PathData circle_path(double cx, double cy, double r, double tolerance = kClipCircleTolerance);

// Arc count and Bezier arm length for a circle of radius r.
struct CircleArcs {
    unsigned count;
    double arm;
};
CircleArcs circle_arcs(double r, double tolerance = kClipCircleTolerance);

constexpr unsigned kMaxCircleArcs = 1024;

}  // namespace corvanth
