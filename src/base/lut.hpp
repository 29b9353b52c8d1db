// The index rule shared by every user of the 1024-byte RGBA lookup table.
#pragma once

#include <cmath>
#include <cstdint>

namespace corvanth {

constexpr std::size_t kLutEntries = 256;
constexpr std::size_t kLutBytes = kLutEntries * 4;

// t (a normalised value) times 255 in single precision, halves rounded away
// from zero; NaN and negatives give 0, the result is capped at 255.
inline std::uint32_t lut_index(float t) {
    float scaled = t * 255.0f;
    if (!(scaled > 0.0f)) return 0;     // NaN, zero and negatives
    if (scaled >= 254.5f) return 255;   // rounds to 255 or beyond
    // Below 254.5 the fraction after truncation is exact, so this is the
    // halves-away rounding without a library call per pixel (checked
    // against std::round for every float input).
    const auto whole = static_cast<std::uint32_t>(scaled);
    return whole + (scaled - static_cast<float>(whole) >= 0.5f ? 1u : 0u);
}

}  // namespace corvanth
