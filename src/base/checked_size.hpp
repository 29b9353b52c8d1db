// Products of sizes that say so when they do not fit, instead of wrapping:
// the one way the code multiplies a width, a height, a bin count or a record
// size that came from a caller.
#pragma once

#include <concepts>
#include <cstddef>
#include <optional>

namespace corvanth {

// first * rest... in std::size_t, or nothing when any partial product passes
// SIZE_MAX. Only unsigned operands: a negative size has no product to check.
template <std::unsigned_integral First, std::unsigned_integral... Rest>
    requires(sizeof(First) <= sizeof(std::size_t) && ((sizeof(Rest) <= sizeof(std::size_t)) && ...))
constexpr std::optional<std::size_t> checked_mul(First first, Rest... rest) {
    std::size_t product = first;
    bool wrapped = false;
    ((wrapped = wrapped || __builtin_mul_overflow(product, std::size_t(rest), &product)), ...);
    if (wrapped) return std::nullopt;
    return product;
}

}  // namespace corvanth
