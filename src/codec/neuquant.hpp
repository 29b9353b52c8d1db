// NeuQuant: Dekker's self-organising map that learns a 256-colour palette
// from a sample of an image's pixels (one pixel in `sample_factor`).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace corvanth::codec {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

constexpr std::size_t kNeuQuantColors = 256;

// Learns from the red, green and blue of `pixel_count` RGBA pixels (alpha is
// not looked at: the frames are opaque). A sample factor below 1 is 1.
std::array<Rgb, kNeuQuantColors> neuquant_palette(const std::uint8_t* rgba,
                                                  std::size_t pixel_count, int sample_factor);

}  // namespace corvanth::codec
