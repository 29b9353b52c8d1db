#include "deviation_scan.hpp"

// The vector helpers return 32-byte vectors, which GCC flags as an ABI change
// for builds without AVX; they never cross a call out of this file.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace corvanth {

namespace {

// Four doubles: plain SSE2 pairs everywhere, one AVX register where the
// processor has it.
using Vec = double __attribute__((vector_size(32)));

[[gnu::always_inline]] inline Vec splat(double v) { return Vec{v, v, v, v}; }

[[gnu::always_inline]] inline double largest(const Vec& v) {
    const double a = v[0] < v[1] ? v[1] : v[0];
    const double b = v[2] < v[3] ? v[3] : v[2];
    return a < b ? b : a;
}

}  // namespace

// The clone resolver runs while the program loads, before ThreadSanitizer's
// runtime is ready, so the sanitizer build keeps the one default version.
#if defined(__x86_64__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
__attribute__((target_clones("avx2", "default")))
#endif
QuietChunks skip_quiet_chunks(const Point* p, std::size_t n, const DeviationLine& line,
                              const DeviationLimit& limit, double left, double right) {
    const Vec ox = splat(line.origin.x), oy = splat(line.origin.y);
    const Vec dx = splat(line.direction.x), dy = splat(line.direction.y);
    const Vec l2 = splat(line.length2), zero = splat(0.0);
    QuietChunks quiet{0, left, right};
    for (; n - quiet.count >= kDeviationChunk; quiet.count += kDeviationChunk) {
        const Point* chunk = p + quiet.count;
        Vec lefts = splat(quiet.left), rights = splat(quiet.right);
        Vec behind = zero;  // lanes that saw a point behind the origin hold 1
        for (std::size_t k = 0; k < kDeviationChunk; k += 4) {
            const Point* q = chunk + k;
            const Vec vx = Vec{q[0].x, q[1].x, q[2].x, q[3].x} - ox;
            const Vec vy = Vec{q[0].y, q[1].y, q[2].y, q[3].y} - oy;
            const Vec dot = dx * vx + dy * vy;
            Vec perp2 = (vx * vx + vy * vy) - dot * dot / l2;
            perp2 = perp2 > zero ? perp2 : zero;
            const auto on_left = dx * vy - dy * vx >= zero;
            const Vec to_left = on_left ? perp2 : zero;
            const Vec to_right = on_left ? zero : perp2;
            lefts = lefts < to_left ? to_left : lefts;
            rights = rights < to_right ? to_right : rights;
            behind = dot < zero ? splat(1.0) : behind;
        }
        const double chunk_left = largest(lefts), chunk_right = largest(rights);
        if (largest(behind) > 0.0 ||
            deviations_exceed(chunk_left, chunk_right, limit.threshold, limit.limit2))
            break;
        quiet.left = chunk_left;
        quiet.right = chunk_right;
    }
    return quiet;
}

}  // namespace corvanth
