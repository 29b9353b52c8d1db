// min and max that return the other operand when one of them is NaN.
#pragma once

#include <cmath>

namespace corvanth {

inline double nan_tolerant_min(double a, double b) {
    if (std::isnan(a)) return b;
    if (std::isnan(b)) return a;
    return a < b ? a : b;
}

inline double nan_tolerant_max(double a, double b) {
    if (std::isnan(a)) return b;
    if (std::isnan(b)) return a;
    return a > b ? a : b;
}

}  // namespace corvanth
