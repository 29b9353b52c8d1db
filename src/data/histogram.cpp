#include "histogram.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "alloc_guard.hpp"
#include "bin_counting.hpp"
#include "parallel.hpp"

namespace corvanth::data {

namespace {

// (min, max) of the finite values, or (0, 1) when there is none. Scanned in
// slices on the worker pool: the extremes do not depend on the slicing.
ValueRange finite_range(std::span<const double> values) {
    constexpr std::size_t kSlice = 1 << 18;
    const std::size_t slices = (values.size() + kSlice - 1) / kSlice;
    std::vector<ValueRange> partial(slices, ValueRange{INFINITY, -INFINITY});
    parallel::for_each_index(slices, [&](std::size_t s) {
        const std::size_t end = std::min(values.size(), (s + 1) * kSlice);
        double lo = INFINITY, hi = -INFINITY;
        for (std::size_t i = s * kSlice; i < end; ++i) {
            const double v = values[i];
            if (!std::isfinite(v)) continue;
            lo = v < lo ? v : lo;
            hi = v > hi ? v : hi;
        }
        partial[s] = {lo, hi};
    });
    ValueRange whole{INFINITY, -INFINITY};
    for (const ValueRange& r : partial) {
        whole.lo = std::min(whole.lo, r.lo);
        whole.hi = std::max(whole.hi, r.hi);
    }
    if (whole.lo > whole.hi) return ValueRange{0.0, 1.0};
    return whole;
}

}  // namespace

Refusable<Histogram> histogram(std::span<const double> values, std::uint32_t bins,
                               std::optional<ValueRange> range, bool density) {
    const std::size_t nb = std::max<std::uint32_t>(bins, 1);
    const double result_bytes = (2.0 * static_cast<double>(nb) + 1.0) * 8.0;
    if (auto refusal = check_allocation("histogram", std::to_string(nb) + " bins", result_bytes))
        return *refusal;

    ValueRange r = range ? *range : finite_range(values);
    if (!std::isfinite(r.lo) || !std::isfinite(r.hi)) r = ValueRange{0.0, 1.0};
    if (r.lo == r.hi) r.hi = r.lo + 1.0;
    const double lo = r.lo, hi = r.hi;  // a reversed range is kept and counts nothing
    const double w = (hi - lo) / static_cast<double>(nb);

    Histogram out;
    out.edges.resize(nb + 1);
    for (std::size_t i = 0; i <= nb; ++i) out.edges[i] = lo + w * static_cast<double>(i);

    out.counts = count_into_bins(values.size(), nb, [&](std::size_t i) {
        const double v = values[i];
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
