/*
 * Rewrites each native-endian ARGB32 word as the bytes R, G, B, A in place, reading the whole word
 * before any of its bytes are overwritten.
 */
#include "pixels.hpp"

namespace corvanth::raster {

void argb_to_rgba(std::uint8_t* pixels, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        std::uint8_t* p = pixels + 4 * i;
        const std::uint32_t v = load_pixel(p);
        p[0] = std::uint8_t(v >> 16);
        p[1] = std::uint8_t(v >> 8);
        p[2] = std::uint8_t(v);
        p[3] = std::uint8_t(v >> 24);
    }
}

}  // namespace corvanth::raster
