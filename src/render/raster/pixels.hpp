// Pixel buffers of the renderer. Inside it pixels are cairo's ARGB32: one
// native-endian 32-bit word per pixel, premultiplied, alpha in the top byte;
// what leaves render_pixmap is premultiplied R, G, B, A bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bytes.hpp"

namespace corvanth::raster {

// The result of a render: width * height pixels of premultiplied R, G, B, A.
struct Pixmap {
    std::uint32_t width = 0, height = 0;
    Bytes pixels;
};

// An owned ARGB32 image: prepared images and stamp tiles.
struct ArgbImage {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;  // rows without gaps
};

// Rows of ARGB32 pixels in someone else's buffer.
struct PixelView {
    std::uint8_t* data = nullptr;
    int width = 0, height = 0;
    std::ptrdiff_t stride = 0;  // bytes from one row to the next
};

// Rows of one coverage byte per pixel (cairo A8, rows padded to a stride).
struct MaskView {
    const std::uint8_t* data = nullptr;
    int width = 0, height = 0;
    std::ptrdiff_t stride = 0;
};

inline std::uint32_t load_pixel(const std::uint8_t* at) {
    std::uint32_t v;
    std::memcpy(&v, at, 4);
    return v;
}

inline void store_pixel(std::uint8_t* at, std::uint32_t v) { std::memcpy(at, &v, 4); }

inline std::uint32_t pack_argb(std::uint32_t a, std::uint32_t r, std::uint32_t g,
                               std::uint32_t b) {
    return a << 24 | r << 16 | g << 8 | b;
}

// ARGB32 words to R, G, B, A bytes, in place, for `count` pixels.
void argb_to_rgba(std::uint8_t* pixels, std::size_t count);

}  // namespace corvanth::raster
