// The animated GIF writer: indexed frames in, a complete GIF89a file out.
// giflib does the container and the LZW coding.
#pragma once

#include <cstdint>
#include <vector>

#include "bytes.hpp"
#include "indexed_frame.hpp"
#include "result.hpp"

namespace corvanth::codec {

// The format stores sizes in 16 bits.
constexpr std::uint32_t kMaxGifSide = 65535;

// giflib takes palettes of 2, 4, ..., 256 entries: the palette's own colours
// followed by copies of its last one.
std::vector<Rgb> padded_palette(const std::vector<Rgb>& palette);

// Frames of one size (that of frame 0, at most kMaxGifSide a side), each
// with its local palette, shown for `delay_cs` hundredths of a second and
// left in place; no transparency. `infinite` writes the looping extension
// with count 0; without it the animation plays once. Errors: "GIF repeat
// write failed: ..." and "GIF frame write failed: ..." with giflib's reason.
Result<Bytes> encode_gif(const std::vector<IndexedFrame>& frames, std::uint16_t delay_cs,
                         bool infinite);

}  // namespace corvanth::codec
