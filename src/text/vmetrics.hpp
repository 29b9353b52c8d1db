// Vertical metrics of a face at a size: ascent, descent, line gap and the
// underline and strikeout positions. Each face's raw values are read once and
// kept in a small process-wide cache.
#pragma once

#include <cstddef>

#include "scene.hpp"

namespace corvanth {

// In font design units, y up, baseline 0.
struct RawVMetrics {
    float units_per_em = 0;
    float ascender = 0;
    float descender = 0;  // normally negative
    float line_gap = 0;
    float underline_position = 0;  // normally negative (below the baseline)
    float underline_thickness = 0;
    float strikeout_position = 0;  // normally positive
    float strikeout_thickness = 0;
};

// In points, y down as in the scene.
struct VMetrics {
    float ascent = 0;   // positive above the baseline
    float descent = 0;  // positive
    float line_gap = 0;
    float underline_offset = 0;  // positive: below the baseline
    float underline_thickness = 0;
    float strikeout_offset = 0;  // negative: above the baseline
    float strikeout_thickness = 0;
};

// Throws std::runtime_error("invalid font data") when the face does not parse.
RawVMetrics read_raw_vmetrics(const FontData& font);

VMetrics scale_vmetrics(const RawVMetrics& raw, float size);

// Raw metrics from the cache (keyed by the font bytes' address, at most 64
// faces, emptied whole when a 65th arrives), scaled to size.
VMetrics font_vmetrics(const FontData& font, float size);

// How many faces the cache holds now.
std::size_t vmetrics_cache_size();

}  // namespace corvanth
