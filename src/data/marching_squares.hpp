// Marching squares: the segments where one level crosses each cell of a grid.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace corvanth::data {

// A grid edge's id, from the row-major index k = r * w + c of its first
// vertex: 2k for the edge to (c + 1, r), 2k + 1 for the edge to (c, r + 1).
// Neighbouring cells name their shared edge alike, which is what stitching
// joins segments by.
using EdgeId = std::uint64_t;

// One segment inside one cell: from point 0 on edge e0 to point 1 on edge e1.
struct IsoSeg {
    double x0, y0, x1, y1;
    EdgeId e0, e1;
};

// The segments of `level` over the w x h grid `values` (w, h >= 2 and at
// least w * h values), cell by cell: rows top to bottom, columns left to
// right. Cells with a non-finite corner give none; a saddle cell gives two,
// joining its high corners when the mean of its corners is at or above the
// level and its low corners otherwise.
std::vector<IsoSeg> iso_segments(std::span<const double> values, std::uint32_t w,
                                 std::uint32_t h, double level);

}  // namespace corvanth::data
