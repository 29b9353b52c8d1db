// CAM16-UCS under fixed viewing conditions: D65 white scaled to Y = 100,
// adapting luminance 40 cd/m2, background Y_b = 20, average surround, the
// illuminant not discounted. The post-adaptation compression leaves out the
// usual +0.1 offset; the 0.305 terms below carry it instead.
#include <algorithm>
#include <cmath>

#include "color_math.hpp"
#include "colorspace.hpp"

namespace corvanth {

namespace {

// The CAM16 matrix from XYZ on the Y = 100 scale to the cone-like responses that the adaptation
// and compression below work on.
constexpr Matrix3 kM16 = {{
    {0.401288, 0.650173, -0.051461},
    {-0.250268, 1.204414, 0.045854},
    {-0.002079, 0.048952, 0.953127},
}};

// Inverts through the adjugate: c00, c01 and c02 are the cofactors of the first row, det expands
// along that row, and each entry is a transposed cofactor over det; it is constexpr so kM16Inverse
// is fixed at compile time.
constexpr Matrix3 inverse(const Matrix3& m) {
    const double c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    const double c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    const double c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    const double det = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
    return {{
        {c00 / det, (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det,
         (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det},
        {c01 / det, (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det,
         (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det},
        {c02 / det, (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det,
         (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det},
    }};
}

constexpr Matrix3 kM16Inverse = inverse(kM16);

constexpr double kAdaptingLuminance = 40.0;
constexpr double kBackgroundRatio = 0.2;  // n = Y_b / Y_w = 20 / 100
constexpr double kSurroundF = 1.0;
constexpr double kSurroundC = 0.69;
constexpr double kSurroundNc = 1.0;
constexpr double kHueEccentricityScale = 50000.0 / 13.0;

// The quantities derived from the viewing conditions.
struct Viewing {
    double fl;        // luminance-level adaptation factor F_L
    double fl_root4;  // F_L^0.25
    double nbb;       // N_bb = N_cb
    double z;
    Triple d_rgb;     // per-channel degree-of-adaptation factors
    double aw;        // achromatic response of the white
    double chroma_scale;  // (1.64 - 0.29^n)^0.73
};

// Post-adaptation compression, odd in x: the sign is kept and the magnitude 400 y / (y + 27.13)
// stays below 400; x = 0 gives 0, and NaN passes through unchanged.
double compress(double x, double fl) {
    if (std::isnan(x)) return x;
    const double y = std::pow(fl * std::fabs(x) / 100.0, 0.42);
    const double magnitude = 400.0 * y / (y + 27.13);
    return x < 0.0 ? -magnitude : magnitude;
}

// Inverse of compress; only magnitudes below 400, the range of compress, have a preimage.
double decompress(double xa, double fl) {
    const double magnitude = std::fabs(xa);
    const double x = (100.0 / fl) * std::pow(27.13 * magnitude / (400.0 - magnitude), 1.0 / 0.42);
    return xa < 0.0 ? -x : x;
}

// With L_A = 40 the degree of adaptation is about 0.886, k = 1/201 makes k^4 negligible so F_L is
// about 0.1 * cbrt(200), roughly 0.585, N_bb is about 1.0004 and z is about 1.927.
Viewing make_viewing() {
    Viewing v{};
    const double la = kAdaptingLuminance;
    const double degree =
        std::clamp(kSurroundF * (1.0 - (1.0 / 3.6) * std::exp((-la - 42.0) / 92.0)), 0.0, 1.0);
    const double k = 1.0 / (5.0 * la + 1.0);
    const double k4 = k * k * k * k;
    v.fl = 0.2 * k4 * (5.0 * la) + 0.1 * (1.0 - k4) * (1.0 - k4) * std::cbrt(5.0 * la);
    v.fl_root4 = std::pow(v.fl, 0.25);
    v.nbb = 0.725 * std::pow(kBackgroundRatio, -0.2);
    v.z = 1.48 + std::sqrt(kBackgroundRatio);
    const Triple white = {95.047, 100.0, 108.883};  // D65 scaled to Y = 100
    const Triple rgb_w = multiply(kM16, white);
    Triple adapted_w{};
    for (int i = 0; i < 3; ++i) {
        // Scales each channel so that a fully adapted white reads 100; the 1 - degree term keeps
        // part of the unadapted response.
        v.d_rgb[i] = degree * 100.0 / rgb_w[i] + 1.0 - degree;
        adapted_w[i] = compress(v.d_rgb[i] * rgb_w[i], v.fl);
    }
    // Same weighting as the sample's achromatic response, so their ratio is 1 for the white
    // itself.
    v.aw = (2.0 * adapted_w[0] + adapted_w[1] + 0.05 * adapted_w[2]) * v.nbb;
    v.chroma_scale = std::pow(1.64 - std::pow(0.29, kBackgroundRatio), 0.73);
    return v;
}

// A function-local static, built once on first call; the language makes that first initialisation
// thread-safe.
const Viewing& viewing() {
    static const Viewing conditions = make_viewing();
    return conditions;
}

}  // namespace

Triple srgb_to_cam16ucs(Rgb8 rgb) {
    const Viewing& v = viewing();
    const Triple linear = srgb_to_linear(rgb);
    const Triple xyz = multiply(kLinearToXyz, linear);
    // Each component is held between 0 and the matching kD65White component, then put on the Y =
    // 100 scale of the viewing white.
    const Triple xyz100 = {std::clamp(xyz[0], 0.0, kD65White[0]) * 100.0,
                           std::clamp(xyz[1], 0.0, kD65White[1]) * 100.0,
                           std::clamp(xyz[2], 0.0, kD65White[2]) * 100.0};
    const Triple cone = multiply(kM16, xyz100);
    const double ra = compress(cone[0] * v.d_rgb[0], v.fl);
    const double ga = compress(cone[1] * v.d_rgb[1], v.fl);
    const double ba = compress(cone[2] * v.d_rgb[2], v.fl);

    const double a = ra + (ba - 12.0 * ga) / 11.0;
    const double b = (ra + ga - 2.0 * ba) / 9.0;
    const double h = std::atan2(b, a);
    const double et = (std::cos(h + 2.0) + 3.8) / 4.0;
    const double t = std::pow(kHueEccentricityScale * kSurroundNc * v.nbb * et * std::sqrt(a * a + b * b) /
                                  (ra + ga + 1.05 * ba + 0.305),
                              0.9);
    const double achromatic = (2.0 * ra + ga + 0.05 * ba) * v.nbb;
    // J = 100 (A / A_w)^(c z), so halving the exponent gives its square root directly.
    const double s = std::pow(achromatic / v.aw, kSurroundC * v.z / 2.0);  // sqrt(J / 100)
    const double j = 100.0 * s * s;
    // M = C F_L^0.25, with C = t^0.9 sqrt(J / 100) (1.64 - 0.29^n)^0.73; t already carries the 0.9
    // power.
    const double m = t * v.chroma_scale * s * v.fl_root4;

    // J = 100 maps to 170 / 1.7 = 100, so lightness keeps the range 0 to 100.
    const double j_ucs = std::clamp(1.7 * j / (1.0 + 0.007 * j), 0.0, 100.0);
    double m_ucs = std::log(1.0 + 0.0228 * m) / 0.0228;
    if (!(m_ucs > 0.0)) m_ucs = 0.0;  // NaN and non-positive
    return {j_ucs, m_ucs, reduce_hue_degrees(h * (180.0 / kPi))};
}

Rgb8 cam16ucs_to_srgb(const Triple& ucs) {
    const Viewing& v = viewing();
    // Wraps the hue into (-180, 180] before radians: 270 gives -90, 180 stays 180, -180 becomes
    // 180.
    const double h = (ucs[2] - 360.0 * std::ceil((ucs[2] + 180.0) / 360.0 - 1.0)) * (kPi / 180.0);
    double m = (std::exp(0.0228 * ucs[1]) - 1.0) / 0.0228;
    if (!(m >= 0.0)) m = 0.0;  // NaN and negative
    // Inverts the J' formula; J' above 1.7 / 0.007 (about 243) makes the denominator negative, and
    // that result is then set to 0.
    double j = ucs[0] / (1.7 - 0.007 * ucs[0]);
    if (!(j >= 0.0)) j = 0.0;
    // Black ends here: s would be 0, and t below divides by s.
    if (j == 0.0) return {0, 0, 0};

    const double s = std::sqrt(j) / 10.0;
    // Undoes M = t chroma_scale s F_L^0.25, then the 1/0.9 power recovers t.
    const double t = std::pow(m / v.fl_root4 / s / v.chroma_scale, 1.0 / 0.9);
    // p2 is A / N_bb, with A = A_w s^(2 / (c z)) from the same relation used forwards.
    const double p2 = v.aw * std::pow(s, 2.0 / (kSurroundC * v.z)) / v.nbb;
    const double et = (std::cos(h + 2.0) + 3.8) / 4.0;
    const double cos_h = std::cos(h), sin_h = std::sin(h);
    // Magnitude of the opponent pair (a, b) from t and p2; t = 0, a grey, gives gamma 0 and so a =
    // b = 0.
    const double gamma = 23.0 * (p2 + 0.305) * t /
                         (23.0 * kHueEccentricityScale * kSurroundNc * v.nbb * et +
                          t * (11.0 * cos_h + 108.0 * sin_h));
    const double a = gamma * cos_h, b = gamma * sin_h;

    const double ra = (460.0 * p2 + 451.0 * a + 288.0 * b) / 1403.0;
    const double ga = (460.0 * p2 - 891.0 * a - 261.0 * b) / 1403.0;
    const double ba = (460.0 * p2 - 220.0 * a - 6300.0 * b) / 1403.0;
    // Undoes the compression first, then divides out the per-channel adaptation factors.
    const Triple cone = {decompress(ra, v.fl) / v.d_rgb[0], decompress(ga, v.fl) / v.d_rgb[1],
                         decompress(ba, v.fl) / v.d_rgb[2]};
    const Triple xyz100 = multiply(kM16Inverse, cone);
    const Triple xyz = {xyz100[0] / 100.0, xyz100[1] / 100.0, xyz100[2] / 100.0};
    return linear_to_srgb(multiply(kXyzToLinear, xyz));
}

// Euclidean distance in (J', a', b') with a' = M' cos h and b' = M' sin h, so the hue of a colour
// with M' = 0 adds nothing.
double cam16ucs_distance(Rgb8 first, Rgb8 second) {
    const Triple p = srgb_to_cam16ucs(first);
    const Triple q = srgb_to_cam16ucs(second);
    const double hp = p[2] * (kPi / 180.0), hq = q[2] * (kPi / 180.0);
    const double da = p[1] * std::cos(hp) - q[1] * std::cos(hq);
    const double db = p[1] * std::sin(hp) - q[1] * std::sin(hq);
    const double dj = p[0] - q[0];
    return std::sqrt(da * da + dj * dj + db * db);
}

}  // namespace corvanth
