#include "few_colours.hpp"

#include <array>
#include <cstring>

namespace corvanth::codec {

bool has_palette_colours(const std::uint8_t* rgba, std::size_t pixel_count) {
    // Open addressing in a table four times the palette size, so probes stay short.
    constexpr std::size_t kSlots = 4 * kPaletteColours;
    std::array<std::uint32_t, kSlots> colours{};
    std::array<bool, kSlots> used{};
    std::size_t distinct = 0;
    std::uint32_t previous = 0;
    bool have_previous = false;
    for (std::size_t i = 0; i < pixel_count; ++i) {
        std::uint32_t colour;
        std::memcpy(&colour, rgba + 4 * i, 4);
        if (have_previous && colour == previous) continue;  // runs are common
        previous = colour;
        have_previous = true;
        std::size_t slot = (colour * 0x9E3779B1u) >> 22;  // the top 10 bits: 0 .. 1023
        while (used[slot] && colours[slot] != colour) slot = (slot + 1) % kSlots;
        if (used[slot]) continue;
        if (++distinct > kPaletteColours) return false;
        used[slot] = true;
        colours[slot] = colour;
    }
    return true;
}

}  // namespace corvanth::codec
