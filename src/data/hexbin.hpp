// Hexagonal binning: points counted by their nearest centre on two
// interleaved rectangular lattices of hexagon centres.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "hist2d.hpp"
#include "refusal.hpp"

namespace corvanth::data {

struct HexCell {
    double x, y, count;
};

struct Hexbin {
    // Every centre, empty ones included: lattice A ((nx + 1) x (ny + 1),
    // rows of y outer), then lattice B (nx x ny, offset by half a cell).
    std::vector<HexCell> cells;
    double sx = 0.0, sy = 0.0;  // the lattice steps, for drawing the hexagons
};

// Refused (allocation limit) when the two lattices would be too large.
Refusable<Hexbin> hexbin(std::span<const double> xs, std::span<const double> ys,
                         std::uint32_t gridsize, const BinBox& box);

}  // namespace corvanth::data
