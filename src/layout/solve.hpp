// The one-pass figure layout: page frame, grid tracks, the axes that exist,
// their cells and the bands carved out of each cell.
#pragma once

#include "figure.hpp"
#include "result.hpp"

namespace corvanth {

// Tracks and rectangles beyond this many bytes are refused before anything
// is allocated: a grid of millions of rows or axes is a caller's mistake
// that would otherwise exhaust memory.
constexpr double kLayoutByteLimit = 4e9;

// Degenerate sizes give zero-sized rectangles, never an error; the only
// failure is the size limit above (the caller raises MemoryError with the
// message).
Result<Layout> solve_layout(const FigureSpec& figure);

// The rectangles of one axes from its cell and band sizes.
AxesLayout place_bands(const Rect& cell, const CellSpec& bands);

}  // namespace corvanth
