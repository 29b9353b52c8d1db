// Single-pass finite range scans for axis autoscaling. NaN and infinite
// values never count; minimum and maximum use strict comparisons starting
// from +inf and -inf, so among equal values (0.0 and -0.0) the first met is
// kept. Nothing qualifying gives nullopt.
//
// data_range, positive_range and paired_range read each value exactly once
// (into a buffer of their own, block by block), so they may be given an
// array that another thread writes meanwhile: the result is the range of
// one set of values that were read. Large inputs are scanned in slices on
// the worker pool.
#pragma once

#include <optional>
#include <span>

namespace corvanth {

struct FiniteRange {
    double min, max;
};

struct PairedRange {
    FiniteRange x, y;
};

std::optional<FiniteRange> data_range(std::span<const double> values);

// Finite values strictly greater than 0 (positive subnormals count, zeros not).
std::optional<FiniteRange> positive_range(std::span<const double> values);

// Over the vertices i < min(len) whose x and y are both finite; a vertex
// with one non-finite coordinate contributes nothing.
std::optional<PairedRange> paired_range(std::span<const double> xs, std::span<const double> ys);

// Over the finite values among values[i] - offsets[i] (when two_sided) and
// values[i] + offsets[i], for i < min(len); each candidate counts on its own.
std::optional<FiniteRange> offset_range(std::span<const double> values,
                                        std::span<const double> offsets, bool two_sided);

}  // namespace corvanth
