// Machado, Oliveira and Fernandes (2009) dichromacy matrices at severity
// 1.0, applied to linear-light RGB.
#include "cvd.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "color_math.hpp"
#include "debug_quote.hpp"

namespace corvanth {

namespace {

constexpr Matrix3 kProtanopia = {{
    {0.152286, 1.052583, -0.204868},
    {0.114503, 0.786281, 0.099216},
    {-0.003882, -0.048116, 1.051998},
}};
constexpr Matrix3 kDeuteranopia = {{
    {0.367322, 0.860646, -0.227968},
    {0.280085, 0.672501, 0.047413},
    {-0.011820, 0.042940, 0.968881},
}};
constexpr Matrix3 kTritanopia = {{
    {1.255528, -0.076749, -0.178779},
    {-0.078411, 0.930809, 0.147602},
    {0.004733, 0.691367, 0.303900},
}};

// Protanopia and any value outside the three enumerators both reach the protanopia matrix after
// the switch.
const Matrix3& matrix_of(CvdKind kind) {
    switch (kind) {
        case CvdKind::Deuteranopia: return kDeuteranopia;
        case CvdKind::Tritanopia: return kTritanopia;
        case CvdKind::Protanopia: break;
    }
    return kProtanopia;
}

constexpr std::size_t kSafetySamples = 16;

// The smallest distance over all pairs; NaN distances are skipped.
double min_pairwise_distance(const std::vector<Rgb8>& colors) {
    // With fewer than two colours no pair exists and infinity is returned; cvd_safety_ratio only
    // calls this with at least two.
    double smallest = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < colors.size(); ++i)
        for (std::size_t j = i + 1; j < colors.size(); ++j) {
            const double d = cam16ucs_distance(colors[i], colors[j]);
            if (d < smallest) smallest = d;
        }
    return smallest;
}

}  // namespace

Result<CvdKind> parse_cvd_kind(std::string_view name) {
    if (name == "protanopia") return CvdKind::Protanopia;
    if (name == "deuteranopia") return CvdKind::Deuteranopia;
    if (name == "tritanopia") return CvdKind::Tritanopia;
    return make_error("unknown CVD kind " + debug_quote(name));
}

Rgb8 simulate_cvd(Rgb8 rgb, CvdKind kind) {
    const Triple linear = srgb_to_linear(rgb);
    // The matrices are applied to linear light; their negative weights can push a channel outside
    // [0, 1], which linear_to_srgb clips per channel.
    const Triple clamped = {std::clamp(linear[0], 0.0, 1.0), std::clamp(linear[1], 0.0, 1.0),
                            std::clamp(linear[2], 0.0, 1.0)};
    return linear_to_srgb(multiply(matrix_of(kind), clamped));
}

double cvd_safety_ratio(const std::vector<Rgb8>& table, CvdKind kind) {
    if (table.empty()) return std::numeric_limits<double>::quiet_NaN();
    std::vector<Rgb8> samples;
    const std::size_t n = table.size();
    if (n > kSafetySamples) {
        // Integer division spreads the samples over both ends: with 256 entries, k = 0 picks entry
        // 0, k = 1 picks 255 / 15 = 17 and k = 15 picks entry 255.
        for (std::size_t k = 0; k < kSafetySamples; ++k)
            samples.push_back(table[k * (n - 1) / (kSafetySamples - 1)]);
    } else {
        samples = table;
    }
    // One sample has no pair to confuse; it keeps all the distinguishability
    // it had.
    if (samples.size() < 2) return 1.0;
    const double original = min_pairwise_distance(samples);
    // A pair that already coincides, such as duplicate samples, leaves nothing to lose, so the
    // ratio is 1.
    if (original <= 1e-9) return 1.0;
    for (Rgb8& color : samples) color = simulate_cvd(color, kind);
    const double simulated = min_pairwise_distance(samples);
    // Simulation can also spread colours apart; the clamp caps such a gain at 1.
    return std::clamp(simulated / original, 0.0, 1.0);
}

double perceptual_uniformity(const std::vector<Rgb8>& table) {
    const std::size_t n = table.size();
    // Zero, one or two entries give at most one step, which has no variation.
    if (n <= 2) return 0.0;
    std::vector<double> steps(n - 1);
    double sum = 0.0;
    for (std::size_t i = 1; i < n; ++i) {
        steps[i - 1] = cam16ucs_distance(table[i - 1], table[i]);
        sum += steps[i - 1];
    }
    const double mean = sum / static_cast<double>(n - 1);
    // A table whose entries are all alike has no mean step to divide by and counts as uniform.
    if (mean <= 1e-9) return 0.0;
    double squares = 0.0;
    for (double s : steps) squares += (s - mean) * (s - mean);
    // Steps of 1 and 3 give mean 2, variance 1, deviation 1 and a result of 0.5.
    return std::sqrt(squares / static_cast<double>(n - 1)) / mean;
}

}  // namespace corvanth
