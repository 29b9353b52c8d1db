// The index rule shared by every user of the 1024-byte RGBA lookup table.
#pragma once

#include <cmath>
#include <cstdint>

namespace corvanth {

constexpr std::size_t kLutEntries = 256;
constexpr std::size_t kLutBytes = kLutEntries * 4;

// t (a normalised value) times 255 in single precision, halves rounded away
// from zero; NaN and negatives give 0, the result is capped at 255. Written
// with selects instead of early returns, so that pixel loops using it
// vectorise. Below 254.5 the fraction after truncation is exact, so this is
// the halves-away rounding without a library call per pixel (checked
// against std::round for every kind of float input).
inline std::uint32_t lut_index(float t) {
    float scaled = t * 255.0f;
    scaled = scaled > 0.0f ? scaled : 0.0f;  // NaN fails the test too
    scaled = scaled < 254.5f ? scaled : 254.5f;
    const auto whole = static_cast<std::int32_t>(scaled);
    const float fraction = scaled - static_cast<float>(whole);
    return std::uint32_t(whole) + std::uint32_t(fraction >= 0.5f);
}

}  // namespace corvanth
