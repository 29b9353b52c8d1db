/*
 * Splits a length into n tracks: the n - 1 gaps are taken off first, and the rest is shared by
 * weight. Offsets are then accumulated from 0, so each track starts one gap after the previous one
 * ends.
 */
#include "tracks.hpp"

#include <cmath>

namespace corvanth {

namespace {

bool usable_ratios(const std::optional<std::vector<double>>& ratios, std::size_t n) {
    if (!ratios || ratios->size() != n) return false;
    for (double r : *ratios)
        if (!(std::isfinite(r) && r > 0)) return false;
    return true;
}

}  // namespace

Tracks tracks(std::size_t n, const std::optional<std::vector<double>>& ratios, double total,
              double gap) {
    Tracks out;
    if (n == 0) return out;
    // Gaps wider than total leave nothing, so every size is 0 and only the gaps spread the
    // offsets.
    const double avail = clamp0(total - gap * double(n - 1));
    const bool weighted = usable_ratios(ratios, n);
    double weight_sum = 0;
    for (std::size_t i = 0; i < n; ++i) weight_sum += weighted ? (*ratios)[i] : 1.0;

    out.sizes.resize(n);
    out.offsets.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double weight = weighted ? (*ratios)[i] : 1.0;
        out.sizes[i] = avail * weight / weight_sum;
        out.offsets[i] = i == 0 ? 0.0 : out.offsets[i - 1] + out.sizes[i - 1] + gap;
    }
    return out;
}

}  // namespace corvanth
