/*
 * Checks a grid shape against the number of values given, first for a count that passes 32 bits
 * and then for too few values, returning nothing when the shape fits.
 */
#include "grid_check.hpp"

#include <limits>
#include <string>

namespace corvanth::data {

std::optional<Refusal> check_grid(std::string_view label, std::uint32_t w, std::uint32_t h,
                                  std::size_t given) {
    // Widened before multiplying, so 65536 x 65536 gives 2^32 here, which the next test refuses,
    // instead of wrapping to 0 in 32 bits.
    const std::uint64_t n = std::uint64_t(w) * h;
    const std::string shape = std::to_string(w) + "x" + std::to_string(h);
    if (n > std::numeric_limits<std::uint32_t>::max())
        return invalid_value(std::string(label) + ": grid shape " + shape + " overflows");
    if (given < n)
        return invalid_value(std::string(label) + ": grid is " + shape + " = " +
                             std::to_string(n) + " values but only " + std::to_string(given) +
                             " were given; rows must all be the same length");
    return std::nullopt;
}

}  // namespace corvanth::data
