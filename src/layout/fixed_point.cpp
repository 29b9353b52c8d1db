#include "fixed_point.hpp"

#include <charconv>
#include <cmath>

namespace corvanth {

std::string format_fixed(double value, int decimals) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    // The largest double has 309 integer digits; decimals are at most a few dozen.
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc()) return "NaN";  // unreachable for the sizes used here
    return std::string(buffer, result.ptr);
}

}  // namespace corvanth
