// Whether an image uses few enough distinct colours to be palette-like.
#pragma once

#include <cstddef>
#include <cstdint>

namespace corvanth::codec {

// The most distinct colours a palette-like image has: what an 8-bit palette
// could hold, and what a 256-entry colormap can produce.
constexpr std::size_t kPaletteColours = 256;

// True when the `pixel_count` RGBA8 pixels at `rgba` take at most
// kPaletteColours distinct values (all four bytes compared). Stops reading
// at the first colour beyond that.
bool has_palette_colours(const std::uint8_t* rgba, std::size_t pixel_count);

}  // namespace corvanth::codec
