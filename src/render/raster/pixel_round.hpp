// The rounding of marker positions to whole pixels and eighth-pixel phases,
// in inline arithmetic: the library's roundf and floorf are calls, and they
// ran once per point per band. The results equal std::round / std::floor on
// every finite float (checked over halves, negatives and the float range).
#pragma once

#include <cstdint>

namespace corvanth::raster {

// Nearest integer to v, halves away from zero, saturated at +-2^40 (far
// outside any canvas). NaN gives -2^40.
inline std::int64_t nearest_pixel(float v) {
    constexpr float kFar = 1099511627776.0f;  // 2^40
    if (!(v > -kFar)) return -static_cast<std::int64_t>(kFar);
    if (v > kFar) return static_cast<std::int64_t>(kFar);
    // Truncation is exact here, and so is the fraction v - trunc(v): a float
    // of 2^23 or more is already whole, and below that the fraction fits.
    const std::int64_t whole = static_cast<std::int64_t>(v);
    const float fraction = v - static_cast<float>(whole);
    return whole + (fraction >= 0.5f) - (fraction <= -0.5f);
}

// The sub-pixel phase of a finite v in eighths: round((v - floor(v)) * 8),
// with 8 wrapping to 0.
inline int eighth_phase(float v) {
    constexpr float kWhole = 8388608.0f;  // 2^23: floats this large are whole
    if (!(v < kWhole && v > -kWhole)) return 0;
    const std::int32_t truncated = static_cast<std::int32_t>(v);
    const float floor_v = static_cast<float>(truncated - (static_cast<float>(truncated) > v));
    const float eighths = (v - floor_v) * 8.0f;  // in [0, 8]
    const std::int32_t low = static_cast<std::int32_t>(eighths);
    const int phase = low + (eighths - static_cast<float>(low) >= 0.5f);
    return phase == 8 ? 0 : phase;
}

}  // namespace corvanth::raster
