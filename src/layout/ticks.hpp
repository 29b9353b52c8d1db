// Nice tick positions for an axis interval, with labels that show the step
// exactly: steps of 1, 2, 2.5 or 5 times a power of ten.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "result.hpp"

namespace corvanth {

struct Tick {
    double value;
    std::string label;
};

// A result list longer than this many ticks would need more than 4 GB
// (the C++ record plus the Python tuple, float and str of each); it is
// refused instead of exhausting memory. Only an enormous max_ticks, or an
// interval whose width overflows to infinity, comes near it.
constexpr double kTickByteLimit = 4e9;
constexpr double kBytesPerTick = 200;

// The first of 1, 2, 2.5 and 5 times 10^floor(log10(span / n)) that cuts
// span into at most n - 1 intervals (with a 1e-9 tolerance), else 10 times it.
double nice_step(double span, double n);

// Ticks in increasing order; max_ticks below 2 counts as 2. The only
// failure is the size limit above (the caller raises MemoryError).
Result<std::vector<Tick>> nice_ticks(double vmin, double vmax, std::uint32_t max_ticks);

}  // namespace corvanth
