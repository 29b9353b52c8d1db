// The per-pixel arithmetic of painting a solid colour through coverage onto
// cairo's premultiplied ARGB32, as cairo's own span compositing does it. Both
// the scan converter's sweeps and the glyph masks use it, so a glyph drawn
// from its mask matches one filled from its outline at the same position.
#pragma once

#include <cstdint>

#include "pixels.hpp"

namespace corvanth::raster {

// x * k / 255 rounded, for one byte (pixman's MUL_UN8).
inline std::uint32_t mul_un8(std::uint32_t x, std::uint32_t k) {
    const std::uint32_t t = x * k + 0x80;
    return (t + (t >> 8)) >> 8;
}

// The same for the four bytes of a pixel at once.
inline std::uint32_t mul_pixel(std::uint32_t p, std::uint32_t k) {
    std::uint32_t rb = (p & 0x00FF00FFu) * k + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    std::uint32_t ag = ((p >> 8) & 0x00FF00FFu) * k + 0x00800080u;
    ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
    return rb | ag;
}

// Source-over of a premultiplied source: channels never overflow.
inline std::uint32_t over(std::uint32_t src, std::uint32_t dst) {
    const std::uint32_t inverse = 255 - (src >> 24);
    return inverse == 0 ? src : src + mul_pixel(dst, inverse);
}

// The colour `argb` at coverage `coverage` (1..255) over the pixel at `at`.
inline void blend(std::uint8_t* at, std::uint32_t argb, std::uint32_t coverage) {
    const std::uint32_t src = coverage == 255 ? argb : mul_pixel(argb, coverage);
    store_pixel(at, over(src, load_pixel(at)));
}

// An already covered colour through a clip's coverage `m`, as drawing into a
// group and painting it through the clip does.
inline void blend_masked(std::uint8_t* at, std::uint32_t covered, std::uint32_t m) {
    if (m == 0) return;
    const std::uint32_t src = m == 255 ? covered : mul_pixel(covered, m);
    store_pixel(at, over(src, load_pixel(at)));
}

}  // namespace corvanth::raster
