// The simplifier's quiet stretches, checked eight points at a time: on a
// long line almost every point keeps nothing, and checking those in vectors
// instead of one by one is where a million-point line saves most of its time.
#pragma once

#include <cmath>
#include <cstddef>

#include "path.hpp"

namespace corvanth {

inline constexpr std::size_t kDeviationChunk = 8;

// The line the deviations are measured from: |direction|^2 = length2.
struct DeviationLine {
    Point origin;
    Point direction;
    double length2;
};

struct DeviationLimit {
    double threshold;
    double limit2;  // threshold^2
};

// sqrt(a) + sqrt(b) > threshold, for a, b >= 0. The roots share the
// divider with every step's division, so they are taken only when the
// answer is close: sqrt(a + b) <= sqrt(a) + sqrt(b) <= sqrt(2 (a + b)),
// and margins of 1e-9 dwarf the few roundings on either side, so the
// shortcuts never disagree with the exact comparison. The exact comparison
// only turns true as a or b grows (roots and sums round monotonically).
inline bool deviations_exceed(double a, double b, double threshold, double limit2) {
    const double sum = a + b;
    // Only in the normal range of doubles, where those roundings are
    // relative: finite with room to double, far from underflow.
    if (sum < 1e300 && limit2 < 1e300 && limit2 > 1e-290) {
        if (2.0 * sum < limit2 * (1.0 - 1e-9)) return false;
        if (sum > limit2 * (1.0 + 1e-9)) return true;
    }
    return std::sqrt(a) + std::sqrt(b) > threshold;
}

struct QuietChunks {
    std::size_t count = 0;           // points passed, a multiple of the chunk
    double left = 0.0, right = 0.0;  // the side maxima widened by them
};

// Passes whole chunks of kDeviationChunk points from p[0..n) for as long as
// a chunk holds no turning point: no point behind the origin, and the side
// maxima widened by all its points still within the limit. Each point's
// squared distance from the line (rounding below zero, or NaN, counted as 0)
// widens the maximum of its side, left when the cross product is >= 0. The
// arithmetic is the simplifier's own, operation for operation, so the maxima
// equal what widening point by point gives; and since the test only turns
// true as the maxima grow, a chunk that passes as a whole has no point at
// which it would have failed.
QuietChunks skip_quiet_chunks(const Point* p, std::size_t n, const DeviationLine& line,
                              const DeviationLimit& limit, double left, double right);

}  // namespace corvanth
