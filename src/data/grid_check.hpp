// The shape check shared by the contouring helpers: a w x h grid of values
// in row-major order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "refusal.hpp"

namespace corvanth::data {

// Refuses a shape whose value count does not fit 32 bits, or one with more
// values than were given (extra values are allowed and ignored). `label`
// names the calling helper in the message.
std::optional<Refusal> check_grid(std::string_view label, std::uint32_t w, std::uint32_t h,
                                  std::size_t given);

}  // namespace corvanth::data
