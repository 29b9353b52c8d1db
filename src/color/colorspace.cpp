// sRGB, linear light, XYZ, CIELAB, Oklab and Oklch. The constants are the
// published ones; the clamps decide the numbers callers see, so they are
// applied exactly where noted and nowhere else.
#include "colorspace.hpp"

#include <algorithm>
#include <cmath>

#include "color_math.hpp"

namespace corvanth {

namespace {

// Oklab: linear sRGB to cone responses, and the non-linear responses to Lab.
constexpr Matrix3 kLinearToLms = {{
    {0.4122214708, 0.5363325363, 0.0514459929},
    {0.2119034982, 0.6806995451, 0.1073969566},
    {0.0883024619, 0.2817188376, 0.6299787005},
}};
// Applied to the cube roots of the cone responses, not to the responses themselves;
// srgb_to_oklab_unclamped takes those roots first.
constexpr Matrix3 kLmsToOklab = {{
    {0.2104542553, 0.7936177850, -0.0040720468},
    {1.9779984951, -2.4285922050, 0.4505937099},
    {0.0259040371, 0.7827717662, -0.8086757660},
}};
// The reverse direction yields the cube roots again, which oklab_to_srgb cubes before kLmsToLinear
// returns linear sRGB.
constexpr Matrix3 kOklabToLms = {{
    {1.0, 0.3963377774, 0.2158037573},
    {1.0, -0.1055613458, -0.0638541728},
    {1.0, -0.0894841775, -1.2914855480},
}};
constexpr Matrix3 kLmsToLinear = {{
    {4.0767416621, -3.3077115913, 0.2309699292},
    {-1.2684380046, 2.6097574011, -0.3413193965},
    {-0.0041960863, -0.7034186147, 1.7076147010},
}};

// CIELAB's f and its inverse: a cube root above (6/29)^3, a line below.
constexpr double kLabEpsilon = 0.008856451679035631;  // (6/29)^3
constexpr double kLabSlope = 7.787037037037037;       // 841/108
constexpr double kLabOffset = 0.13793103448275862;    // 4/29
constexpr double kLabDelta = 0.20689655172413793;     // 6/29
constexpr double kLabInverseSlope = 0.12841854934601665;  // 3 (6/29)^2

// The two pieces meet at the epsilon: cbrt((6/29)^3) is 6/29, about 0.2069, and 7.787 * 0.008856 +
// 0.1379 also gives about 0.2069, so the curve has no jump.
double lab_f(double t) { return t > kLabEpsilon ? std::cbrt(t) : kLabSlope * t + kLabOffset; }

double lab_f_inverse(double t) {
    // The branch point 6/29 is lab_f of the epsilon, so both functions split at the same place; 3
    // (6/29)^2 equals 108/841, the reciprocal of kLabSlope, so the lower branch undoes the line
    // exactly.
    return t > kLabDelta ? t * t * t : (t - kLabOffset) * kLabInverseSlope;
}

Triple decode(Rgb8 rgb) { return {srgb_decode(rgb[0]), srgb_decode(rgb[1]), srgb_decode(rgb[2])}; }

}  // namespace

double srgb_decode(std::uint8_t byte) {
    const double v = byte / 255.0;
    if (v <= 0.04045) return v * (1.0 / 12.92);
    // The gamma branch computes ((v + 0.055) / 1.055)^2.4; byte 128 gives v = 0.50196 and about
    // 0.2159 in linear light.
    return std::pow(v * (1.0 / 1.055) + 0.055 / 1.055, 2.4);
}

double srgb_encode(double linear) {
    // Out-of-range input is passed on: a negative value takes the linear branch and stays
    // negative, and quantize_unit later maps it to 0.
    if (linear <= 0.0031308) return 12.92 * linear;
    return 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
}

std::uint8_t quantize_unit(double v) {
    if (!(v > 0.0)) return 0;  // NaN, zero and negatives
    if (v >= 1.0) return 255;
    // For example 0.5 scales to 127.5, which rounds to 128.
    return static_cast<std::uint8_t>(std::round(v * 255.0));
}

Triple srgb_to_linear(Rgb8 rgb) { return decode(rgb); }

Rgb8 linear_to_srgb(const Triple& linear) {
    return {quantize_unit(srgb_encode(linear[0])), quantize_unit(srgb_encode(linear[1])),
            quantize_unit(srgb_encode(linear[2]))};
}

Triple srgb_to_xyz(Rgb8 rgb) {
    // No other conversion here clamps XYZ; srgb_to_lab multiplies again and keeps its own
    // unclamped product.
    const Triple xyz = multiply(kLinearToXyz, decode(rgb));
    return {std::clamp(xyz[0], 0.0, kD65White[0]), std::clamp(xyz[1], 0.0, kD65White[1]),
            std::clamp(xyz[2], 0.0, kD65White[2])};
}

Rgb8 xyz_to_srgb(const Triple& xyz) { return linear_to_srgb(multiply(kXyzToLinear, xyz)); }

Triple srgb_to_lab(Rgb8 rgb) {
    const Triple xyz = multiply(kLinearToXyz, decode(rgb));
    const double fx = lab_f(xyz[0] / kD65White[0]);
    const double fy = lab_f(xyz[1]);
    const double fz = lab_f(xyz[2] / kD65White[2]);
    // White gives fy = 1 and L* = 100; black gives fy = 4/29 and L* = 116 * 4/29 - 16 = 0.
    return {std::clamp(116.0 * fy - 16.0, 0.0, 100.0), std::clamp(500.0 * (fx - fy), -128.0, 127.0),
            std::clamp(200.0 * (fy - fz), -128.0, 127.0)};
}

Rgb8 lab_to_srgb(const Triple& lab) {
    const double fy = (lab[0] + 16.0) / 116.0;
    const double fx = fy + lab[1] / 500.0;
    // The input is not range-checked; an out-of-gamut Lab value reaches bytes only through the
    // per-channel clip in linear_to_srgb.
    const double fz = fy - lab[2] / 200.0;
    const Triple xyz = {kD65White[0] * lab_f_inverse(fx), lab_f_inverse(fy),
                        kD65White[2] * lab_f_inverse(fz)};
    return linear_to_srgb(multiply(kXyzToLinear, xyz));
}

Triple srgb_to_oklab_unclamped(Rgb8 rgb) {
    const Triple lms = multiply(kLinearToLms, decode(rgb));
    return multiply(kLmsToOklab, {std::cbrt(lms[0]), std::cbrt(lms[1]), std::cbrt(lms[2])});
}

Triple srgb_to_oklab(Rgb8 rgb) {
    Triple lab = srgb_to_oklab_unclamped(rgb);
    // Only L is clamped; a and b are returned as computed.
    lab[0] = std::clamp(lab[0], 0.0, 1.0);
    return lab;
}

Rgb8 oklab_to_srgb(const Triple& lab) {
    const Triple root = multiply(kOklabToLms, lab);
    const Triple lms = {root[0] * root[0] * root[0], root[1] * root[1] * root[1],
                        root[2] * root[2] * root[2]};
    return linear_to_srgb(multiply(kLmsToLinear, lms));
}

Triple srgb_to_oklch(Rgb8 rgb) {
    const Triple lab = srgb_to_oklab(rgb);
    double chroma = std::hypot(lab[1], lab[2]);
    if (std::isnan(chroma)) chroma = 0.0;
    // atan2 of the negated pair plus pi puts a neutral colour (a = b = 0) at 0.
    const double hue = (std::atan2(-lab[2], -lab[1]) + kPi) * (180.0 / kPi);
    return {lab[0], chroma, reduce_hue_degrees(hue)};
}

Rgb8 oklch_to_srgb(const Triple& lch) {
    double chroma = lch[1];
    // A NaN or negative chroma is treated as 0, which leaves only L and makes the hue irrelevant.
    if (std::isnan(chroma) || chroma < 0.0) chroma = 0.0;
    const double radians = lch[2] * (kPi / 180.0);
    // Polar to Cartesian: chroma 0.1 at hue 90 gives a close to 0 and b = 0.1.
    return oklab_to_srgb({lch[0], chroma * std::cos(radians), chroma * std::sin(radians)});
}

}  // namespace corvanth
