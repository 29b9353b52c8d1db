#include "glyph_assembly.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace corvanth::math {

namespace {

struct PartSums {
    double fixed_advance = 0, extender_advance = 0;
    std::size_t fixed = 0, extenders = 0;
};

PartSums sums(std::span<const AssemblyPartRecord> parts) {
    PartSums s;
    for (const AssemblyPartRecord& part : parts) {
        if (part.extender) {
            s.extender_advance += part.full_advance;
            ++s.extenders;
        } else {
            s.fixed_advance += part.full_advance;
            ++s.fixed;
        }
    }
    return s;
}

// The fewest repeats of the extenders whose assembly, at the smallest
// overlap, is at least `target` long; capped.
std::size_t repeats_for(const PartSums& s, double min_overlap, double target) {
    if (s.extenders == 0) return 0;
    const std::size_t cap = std::max<std::size_t>(1, kMaxRepeatedExtenders / s.extenders);
    // An assembly of extenders only needs one copy of each to exist.
    const std::size_t least = s.fixed == 0 ? 1 : 0;
    const auto longest = [&](double repeats) {
        const double count = double(s.fixed) + repeats * double(s.extenders);
        return s.fixed_advance + repeats * s.extender_advance - (count - 1) * min_overlap;
    };
    const double shortfall = target - longest(double(least));
    if (!(shortfall > 0)) return least;  // also a target that is not a number
    // Each repeat adds the extenders less one overlap each; extenders that
    // add nothing are not repeated.
    const double gain = s.extender_advance - double(s.extenders) * min_overlap;
    if (!(gain > 0)) return least;
    const double more = std::ceil(shortfall / gain);
    if (!(more < double(cap))) return cap;
    return std::min(cap, least + std::size_t(more));
}

}  // namespace

PartLayout lay_out_parts(std::span<const AssemblyPartRecord> parts, double min_overlap,
                         double target) {
    PartLayout out;
    if (parts.empty()) return out;
    const std::size_t repeats = repeats_for(sums(parts), min_overlap, target);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::size_t copies = parts[i].extender ? repeats : 1;
        for (std::size_t k = 0; k < copies; ++k) out.parts.push_back(PlacedPart{i, 0});
    }
    if (out.parts.empty()) return out;

    // One overlap for every joint: what brings the length to the target,
    // at least the font's minimum, and at most what the shortest pair of
    // connectors allows (never below the minimum).
    double total = 0;
    double widest = std::numeric_limits<double>::infinity();
    for (std::size_t k = 0; k < out.parts.size(); ++k) {
        const AssemblyPartRecord& part = parts[out.parts[k].record];
        total += part.full_advance;
        if (k + 1 < out.parts.size()) {
            const AssemblyPartRecord& next = parts[out.parts[k + 1].record];
            widest = std::min(widest, double(std::min(part.end_connector, next.start_connector)));
        }
    }
    const std::size_t joints = out.parts.size() - 1;
    double overlap = min_overlap;
    if (joints > 0) {
        const double even = (total - target) / double(joints);
        if (even > overlap) overlap = std::min(even, std::max(min_overlap, widest));
    }
    double pen = 0;
    for (PlacedPart& placed : out.parts) {
        placed.offset = pen;
        pen += double(parts[placed.record].full_advance) - overlap;
    }
    out.length = pen + overlap;
    return out;
}

}  // namespace corvanth::math
