// Conversions between 8-bit sRGB and linear light, CIE XYZ (D65), CIELAB,
// Oklab, Oklch and CAM16-UCS under one fixed set of viewing conditions.
// All arithmetic is in double precision; every conversion that yields bytes
// clips each channel on its own (no gamut mapping) and maps NaN to 0.
#pragma once

#include <array>
#include <cstdint>

namespace corvanth {

using Rgb8 = std::array<std::uint8_t, 3>;
using Triple = std::array<double, 3>;

// The D65 white relative to Y = 1.
constexpr Triple kD65White = {0.95047, 1.0, 1.08883};

// One sRGB byte to linear light in [0, 1].
double srgb_decode(std::uint8_t byte);
// Linear light to the gamma-encoded value, not clipped.
double srgb_encode(double linear);
// round(clamp(v, 0, 1) * 255), halves away from zero; NaN gives 0.
std::uint8_t quantize_unit(double v);

Triple srgb_to_linear(Rgb8 rgb);
Rgb8 linear_to_srgb(const Triple& linear);

Triple srgb_to_xyz(Rgb8 rgb);  // clamped to the white's box
Rgb8 xyz_to_srgb(const Triple& xyz);

Triple srgb_to_lab(Rgb8 rgb);  // L* in [0, 100], a* and b* in [-128, 127]
Rgb8 lab_to_srgb(const Triple& lab);

Triple srgb_to_oklab_unclamped(Rgb8 rgb);
Triple srgb_to_oklab(Rgb8 rgb);  // L clamped to [0, 1]
Rgb8 oklab_to_srgb(const Triple& lab);

Triple srgb_to_oklch(Rgb8 rgb);  // (L, chroma, hue in [0, 360) degrees)
Rgb8 oklch_to_srgb(const Triple& lch);

Triple srgb_to_cam16ucs(Rgb8 rgb);  // (J', M', hue in [0, 360) degrees)
Rgb8 cam16ucs_to_srgb(const Triple& ucs);

// Euclidean distance in CAM16-UCS with the hue unrolled to (a', b').
double cam16ucs_distance(Rgb8 a, Rgb8 b);

}  // namespace corvanth
