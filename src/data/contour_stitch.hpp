// Joining marching-squares segments into polylines through their shared edges.
#pragma once

#include <span>
#include <vector>

#include "marching_squares.hpp"

namespace corvanth::data {

struct GridPoint {
    double x, y;
};

// A closed polyline does not repeat its first point at the end.
struct Polyline {
    bool closed = false;
    std::vector<GridPoint> points;
};

// Open lines first, each traced from its free end (the first segment, in
// order, whose e0 or else e1 edge no other segment shares); then closed
// lines, each traced from the e0 edge of its first untraced segment.
std::vector<Polyline> stitch_segments(std::span<const IsoSeg> segments);

}  // namespace corvanth::data
