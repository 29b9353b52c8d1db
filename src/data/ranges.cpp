#include "ranges.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace corvanth {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

struct Bounds {
    double min = kInf, max = -kInf;

    void add(double v) {
        if (v < min) min = v;
        if (v > max) max = v;
    }
    void add_if_finite(double v) {
        if (std::isfinite(v)) add(v);
    }
    bool empty() const { return !(min <= max); }
    FiniteRange range() const { return FiniteRange{min, max}; }
};

// Several independent lanes keep the loop free of one serial dependency, so
// the comparisons of neighbouring values overlap. Lanes only reorder equal
// values, which for doubles means the signs of zero; the caller restores
// the first-met zero.
template <typename Counts>
Bounds lane_scan(std::span<const double> values, Counts counts) {
    constexpr std::size_t kLanes = 8;
    double lo[kLanes], hi[kLanes];
    std::fill(lo, lo + kLanes, kInf);
    std::fill(hi, hi + kLanes, -kInf);
    const std::size_t n = values.size();
    const double* data = values.data();
    std::size_t i = 0;
    for (; i + kLanes <= n; i += kLanes) {
        for (std::size_t j = 0; j < kLanes; ++j) {
            const double v = data[i + j];
            const bool counted = counts(v);
            lo[j] = counted && v < lo[j] ? v : lo[j];
            hi[j] = counted && v > hi[j] ? v : hi[j];
        }
    }
    Bounds bounds;
    for (std::size_t j = 0; j < kLanes; ++j) {
        if (lo[j] < bounds.min) bounds.min = lo[j];
        if (hi[j] > bounds.max) bounds.max = hi[j];
    }
    for (; i < n; ++i)
        if (counts(data[i])) bounds.add(data[i]);
    return bounds;
}

// A zero bound may carry the sign of a later zero after the lanes merged;
// the first zero of the input is the one a single pass would have kept.
double first_zero(std::span<const double> values) {
    for (double v : values)
        if (v == 0) return v;
    return 0.0;
}

}  // namespace

std::optional<FiniteRange> data_range(std::span<const double> values) {
    // v - v is 0 for finite v and NaN for NaN and the infinities.
    Bounds bounds = lane_scan(values, [](double v) { return v - v == 0; });
    if (bounds.empty()) return std::nullopt;
    if (bounds.min == 0) bounds.min = first_zero(values);
    if (bounds.max == 0) bounds.max = first_zero(values);
    return bounds.range();
}

std::optional<FiniteRange> positive_range(std::span<const double> values) {
    // Zeros never count, so equal values are identical and lanes change nothing.
    const Bounds bounds = lane_scan(values, [](double v) { return v > 0 && v < kInf; });
    if (bounds.empty()) return std::nullopt;
    return bounds.range();
}

std::optional<PairedRange> paired_range(std::span<const double> xs, std::span<const double> ys) {
    const std::size_t n = std::min(xs.size(), ys.size());
    Bounds x, y;
    for (std::size_t i = 0; i < n; ++i) {
        if (!std::isfinite(xs[i]) || !std::isfinite(ys[i])) continue;
        x.add(xs[i]);
        y.add(ys[i]);
    }
    if (x.empty()) return std::nullopt;
    return PairedRange{x.range(), y.range()};
}

std::optional<FiniteRange> offset_range(std::span<const double> values,
                                        std::span<const double> offsets, bool two_sided) {
    const std::size_t n = std::min(values.size(), offsets.size());
    Bounds bounds;
    for (std::size_t i = 0; i < n; ++i) {
        if (two_sided) bounds.add_if_finite(values[i] - offsets[i]);
        bounds.add_if_finite(values[i] + offsets[i]);
    }
    if (bounds.empty()) return std::nullopt;
    return bounds.range();
}

}  // namespace corvanth
