// Joining marching-squares segments into polylines through their shared edges.
#pragma once

#include <cstdint>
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

// Joins the segments of one grid w vertices wide, given in cell order as
// iso_segments gives them (an edge shared out of that order is not joined).
// Open lines first, each traced from its free end (the first segment, in
// order, whose e0 or else e1 edge no other segment shares); then closed
// lines, each traced from the e0 edge of its first untraced segment.
std::vector<Polyline> stitch_segments(std::span<const IsoSeg> segments, std::uint32_t w);

}  // namespace corvanth::data
