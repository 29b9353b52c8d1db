#include "ranges.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Merges per-lane bounds in lane order. Lanes only reorder equal values,
// which for doubles means the signs of zero; the callers restore the
// first-met zero where it can matter.
Bounds merge_lanes(const double* lo, const double* hi, std::size_t lanes) {
    Bounds bounds;
    for (std::size_t j = 0; j < lanes; ++j) {
        if (lo[j] < bounds.min) bounds.min = lo[j];
        if (hi[j] > bounds.max) bounds.max = hi[j];
    }
    return bounds;
}

// Which values count, for one value and (with SSE2) for a register of two:
// all ones in the lanes that count.
struct FiniteMask {
    bool operator()(double v) const { return v - v == 0; }  // NaN for NaN and the infinities
#if defined(__SSE2__)
    __m128d operator()(__m128d v) const {
        return _mm_cmpeq_pd(_mm_sub_pd(v, v), _mm_setzero_pd());
    }
#endif
};

struct PositiveFiniteMask {
    bool operator()(double v) const { return v > 0 && v < kInf; }
#if defined(__SSE2__)
    __m128d operator()(__m128d v) const {
        return _mm_and_pd(_mm_cmpgt_pd(v, _mm_setzero_pd()), _mm_cmplt_pd(v, _mm_set1_pd(kInf)));
    }
#endif
};

#if defined(__SSE2__)

// Two values per register and four registers per step keep the scan at the
// speed of memory. _mm_min_pd(a, b) is a < b ? a : b, the strict rule; values
// that do not count are replaced by the neutral +inf / -inf first.
template <typename Mask>
Bounds lane_scan(std::span<const double> values, Mask counts) {
    const std::size_t n = values.size();
    const double* data = values.data();
    const __m128d pos_inf = _mm_set1_pd(kInf), neg_inf = _mm_set1_pd(-kInf);
    __m128d lo[4] = {pos_inf, pos_inf, pos_inf, pos_inf};
    __m128d hi[4] = {neg_inf, neg_inf, neg_inf, neg_inf};
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        for (int j = 0; j < 4; ++j) {
            const __m128d v = _mm_loadu_pd(data + i + 2 * j);
            const __m128d keep = counts(v);
            const __m128d kept = _mm_and_pd(keep, v);
            lo[j] = _mm_min_pd(_mm_or_pd(kept, _mm_andnot_pd(keep, pos_inf)), lo[j]);
            hi[j] = _mm_max_pd(_mm_or_pd(kept, _mm_andnot_pd(keep, neg_inf)), hi[j]);
        }
    }
    alignas(16) double lo_lanes[8], hi_lanes[8];
    for (int j = 0; j < 4; ++j) {
        _mm_store_pd(lo_lanes + 2 * j, lo[j]);
        _mm_store_pd(hi_lanes + 2 * j, hi[j]);
    }
    Bounds bounds = merge_lanes(lo_lanes, hi_lanes, 8);
    for (; i < n; ++i)
        if (counts(data[i])) bounds.add(data[i]);
    return bounds;
}

#else

// Independent lanes keep the loop free of one serial dependency.
template <typename Mask>
Bounds lane_scan(std::span<const double> values, Mask counts) {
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
            if (!counts(v)) continue;
            if (v < lo[j]) lo[j] = v;
            if (v > hi[j]) hi[j] = v;
        }
    }
    Bounds bounds = merge_lanes(lo, hi, kLanes);
    for (; i < n; ++i)
        if (counts(data[i])) bounds.add(data[i]);
    return bounds;
}

#endif

// A zero bound may carry the sign of a later zero after the lanes merged;
// the first zero of the input is the one a single pass would have kept.
double first_zero(std::span<const double> values) {
    for (double v : values)
        if (v == 0) return v;
    return 0.0;
}

}  // namespace

std::optional<FiniteRange> data_range(std::span<const double> values) {
    Bounds bounds = lane_scan(values, FiniteMask{});
    if (bounds.empty()) return std::nullopt;
    if (bounds.min == 0) bounds.min = first_zero(values);
    if (bounds.max == 0) bounds.max = first_zero(values);
    return bounds.range();
}

std::optional<FiniteRange> positive_range(std::span<const double> values) {
    // Zeros never count, so equal values are identical and lanes change nothing.
    const Bounds bounds = lane_scan(values, PositiveFiniteMask{});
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
