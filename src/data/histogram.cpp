#include "histogram.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "alloc_guard.hpp"
#include "bin_counting.hpp"
#include "ranges.hpp"

namespace corvanth::data {

namespace {

// equal_width_bin for the values inside [lo, hi], in a loop that vectorises.
// lo and hi are finite, so the bounds test also leaves out NaN and
// infinities. A value outside converts the bin count rather than its
// quotient, which may not fit. (Bitwise & on the tests: no branches.)
struct EqualWidthRule {
    double lo, hi, w;
    BinIndex nb;

    std::size_t bin_count() const { return nb; }

    [[gnu::always_inline]] void bins(const std::array<const double*, 1>& block, std::size_t len,
                                     BinIndex* out) const {
        // Locals, so the compiler need not fear that `out` overwrites them.
        const double low = lo, high = hi, width = w;
        const double count = double(nb), last = double(nb - 1);
        const double* v = block[0];
        for (std::size_t i = 0; i < len; ++i) {
            const bool inside = (low <= v[i]) & (v[i] <= high);
            const double q = (v[i] - low) / width;
            const double bin = q < count ? q : last;
            out[i] = BinIndex(std::int32_t(inside ? bin : count));
        }
    }
};

}  // namespace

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

    out.counts =
        count_into_bins<1>({values}, EqualWidthRule{lo, hi, w, BinIndex(nb)}).to_doubles();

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
