// The allocation limit of the grid-producing helpers: a request whose result
// would need more than 4e9 bytes is refused before anything is allocated.
#pragma once

#include <optional>
#include <string_view>

#include "refusal.hpp"

namespace corvanth::data {

constexpr double kGridByteLimit = 4e9;

// The refusal "{label} would allocate {what} ({gb} GB, limit 4 GB); ..."
// when `bytes` passes the limit, nothing otherwise. `bytes` is a double so
// that products of two 32-bit sizes and a record size never wrap.
std::optional<Refusal> check_allocation(std::string_view label, std::string_view what,
                                        double bytes);

}  // namespace corvanth::data
