// Stroke settings every backend applies alike, so that one scene strokes the
// same in the PNG, the SVG and the PDF.
#pragma once

#include <cmath>
#include <vector>

namespace corvanth {

// A miter join longer than this many half widths is bevelled (SVG's default).
constexpr float kMiterLimit = 4.0f;

// A dash list every reader can follow: at least two entries, each finite and
// not negative, with a positive total. Any other list strokes solid. An odd
// count is followed by repeating the list once, as SVG and PDF readers do.
inline bool followable_dash(const std::vector<float>& dash) {
    if (dash.size() < 2) return false;
    double total = 0.0;
    for (const float v : dash) {
        if (!(std::isfinite(v) && v >= 0.0f)) return false;
        total += v;
    }
    return std::isfinite(total) && total > 0.0;
}

}  // namespace corvanth
