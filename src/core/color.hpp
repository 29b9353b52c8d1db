// An RGBA8 colour with straight alpha, also handled as one packed 32-bit
// value with red in the lowest byte.
#pragma once

#include <cstdint>

namespace corvanth {

struct Color {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;

    constexpr std::uint32_t packed() const {
        return std::uint32_t(r) | std::uint32_t(g) << 8 | std::uint32_t(b) << 16 |
               std::uint32_t(a) << 24;
    }
    static constexpr Color from_packed(std::uint32_t v) {
        return Color{std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16),
                     std::uint8_t(v >> 24)};
    }
    friend constexpr bool operator==(const Color&, const Color&) = default;
};

}  // namespace corvanth
