// Small helpers shared by the colour conversions: 3 x 3 matrices and the
// hue reduction into [0, 360).
#pragma once

#include <array>
#include <cmath>

#include "colorspace.hpp"

namespace corvanth {

using Matrix3 = std::array<Triple, 3>;

inline Triple multiply(const Matrix3& m, const Triple& v) {
    return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2],
            m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
            m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

// The 7-digit D65 matrices between linear sRGB and XYZ.
inline constexpr Matrix3 kLinearToXyz = {{
    {0.4124564, 0.3575761, 0.1804375},
    {0.2126729, 0.7151522, 0.0721750},
    {0.0193339, 0.1191920, 0.9503041},
}};
inline constexpr Matrix3 kXyzToLinear = {{
    {3.2404542, -1.5371385, -0.4985314},
    {-0.9692660, 1.8760108, 0.0415560},
    {0.0556434, -0.2040259, 1.0572252},
}};

inline constexpr double kPi = 3.14159265358979323846;

// degrees - 360 floor(degrees / 360); a result of 360 or more (rounding),
// zero (of either sign) or subnormal becomes 0, so the hue lies in [0, 360).
inline double reduce_hue_degrees(double degrees) {
    double hue = degrees - 360.0 * std::floor(degrees / 360.0);
    const int kind = std::fpclassify(hue);
    if (hue >= 360.0 || kind == FP_ZERO || kind == FP_SUBNORMAL) return 0.0;
    return hue;
}

}  // namespace corvanth
