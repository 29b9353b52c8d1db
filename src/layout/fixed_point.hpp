// Locale-free fixed-point formatting shared by tick labels and Rect's repr.
#pragma once

#include <string>

namespace corvanth {

// value with exactly `decimals` digits after the point, correctly rounded,
// never an exponent; NaN is "NaN", infinities "inf" and "-inf".
std::string format_fixed(double value, int decimals);

}  // namespace corvanth
