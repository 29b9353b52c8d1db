// Colour-vision deficiency simulation and the colormap quality metrics
// built on CAM16-UCS distances. Tables are plain colour lists of any length.
#pragma once

#include <string_view>
#include <vector>

#include "colorspace.hpp"
#include "result.hpp"

namespace corvanth {

enum class CvdKind { Protanopia, Deuteranopia, Tritanopia };

// "protanopia", "deuteranopia", "tritanopia" (exact, case-sensitive); any
// other string fails with "unknown CVD kind {kind}", the kind debug-quoted.
Result<CvdKind> parse_cvd_kind(std::string_view name);

// The colour as seen with the dichromacy, at full severity.
Rgb8 simulate_cvd(Rgb8 rgb, CvdKind kind);

// Worst-case distinguishability kept under the deficiency: the smallest
// pairwise distance of (up to 16) samples after simulation over before,
// in [0, 1]; NaN for an empty table, 1.0 when nothing is there to confuse.
double cvd_safety_ratio(const std::vector<Rgb8>& table, CvdKind kind);

// Coefficient of variation (population form) of the CAM16-UCS step sizes
// between neighbouring entries; 0.0 for two entries or fewer.
double perceptual_uniformity(const std::vector<Rgb8>& table);

}  // namespace corvanth
