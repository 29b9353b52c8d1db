// The two clip shapes the drawing calls build: rectangles and circles.
#pragma once

#include "path.hpp"

namespace corvanth {

// MoveTo(x, y), LineTo(x+w, y), LineTo(x+w, y+h), LineTo(x, y+h), Close.
PathData rectangle_path(double x, double y, double w, double h);

// Cubic arcs for a tolerance of 0.05 local units, clockwise on a y-down page
// from the rightmost point, ending with Close. The arc count is capped at
// kMaxCircleArcs, and a circle with a non-finite radius is empty,
// so no input can hang or exhaust memory.
PathData circle_path(double cx, double cy, double r);

// Arc count and Bezier arm length for a circle of radius r at tolerance 0.05.
struct CircleArcs {
    unsigned count;
    double arm;
};
CircleArcs circle_arcs(double r);

constexpr unsigned kMaxCircleArcs = 1024;

}  // namespace corvanth
