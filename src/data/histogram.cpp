#include "histogram.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "alloc_guard.hpp"
#include "bin_counting.hpp"
#include "ranges.hpp"

namespace corvanth::data {

Refusable<Histogram> histogram(std::span<const double> values, std::uint32_t bins,
                               std::optional<ValueRange> range, bool density) {
    const std::size_t nb = std::max<std::uint32_t>(bins, 1);
    const double result_bytes = (2.0 * static_cast<double>(nb) + 1.0) * 8.0;
    if (auto refusal = check_allocation("histogram", std::to_string(nb) + " bins", result_bytes))
        return *refusal;

    ValueRange r{0.0, 1.0};
    if (range) {
        r = *range;
    } else if (const std::optional<FiniteRange> found = data_range(values)) {
        r = ValueRange{found->min, found->max};
    }
    if (!std::isfinite(r.lo) || !std::isfinite(r.hi)) r = ValueRange{0.0, 1.0};
    if (r.lo == r.hi) r.hi = r.lo + 1.0;
    const double lo = r.lo, hi = r.hi;  // a reversed range is kept and counts nothing
    const double w = (hi - lo) / static_cast<double>(nb);

    Histogram out;
    out.edges.resize(nb + 1);
    for (std::size_t i = 0; i <= nb; ++i) out.edges[i] = lo + w * static_cast<double>(i);

    out.counts = count_into_bins<1>({values}, nb, [&](double v) {
        // lo and hi are finite here, so this also leaves out NaN and infinities.
        if (!(lo <= v && v <= hi)) return kNoBin;
        return equal_width_bin(v, lo, w, nb);
    });

    if (density) {
        double counted = 0.0;
        for (double c : out.counts) counted += c;
        const double area = w * counted;
        if (area != 0.0)
            for (double& c : out.counts) c /= area;
    }
    return out;
}

}  // namespace corvanth::data
