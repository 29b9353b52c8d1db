// Node builders of the data-to-device fast paths: raw data arrays mapped
// through axis scales and an affine step into lines and filled bands.
#pragma once

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <vector>

#include "drawing.hpp"
#include "scale.hpp"
#include "scale_block.hpp"
#include "scene.hpp"

namespace corvanth {

// device x = bx + ax * fx(x), device y = by + ay * fy(y).
struct DeviceMapping {
    double ax = 1, bx = 0, ay = 1, by = 0;
    ScaleFn x_scale;
    ScaleFn y_scale;
};

// The mapping in exactly the stated form: a multiply, then an add, never
// fused (the core library is built with -ffp-contract=off), so device
// coordinates match the stated arithmetic bit for bit.
inline double map_coordinate(double a, double b, double scaled) { return b + a * scaled; }

// A point is usable only when both device coordinates are finite.
inline bool usable(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Calls f with a function object mapping a data pair (x, y) to a device
// point. The scale kinds are resolved here, once, so that f's loop is
// compiled per kind with no branch on the kind per value.
template <typename F>
void with_point_mapper(const DeviceMapping& m, F&& f) {
    m.x_scale.visit([&](auto fx) {
        m.y_scale.visit([&](auto fy) {
            const double ax = m.ax, bx = m.bx, ay = m.ay, by = m.by;
            f([=](double x, double y) {
                return Point{map_coordinate(ax, bx, fx(x)), map_coordinate(ay, by, fy(y))};
            });
        });
    });
}

// The number of points mapped at a time: the device coordinates of a block
// stay in the first-level cache between mapping and use.
inline constexpr std::size_t kMappingBlock = 512;

// Calls on_block(point_at, count) for consecutive blocks of the first
// min(len(xs), len(ys)) pairs, in order; point_at(j) is the device point
// (usable or not) of the block's j-th pair, count at most kMappingBlock.
// Two linear scales cost a multiply and an add per coordinate, so their
// points are mapped where they are used, in the same pass; any other scale
// is applied to the whole block first, in vector code.
template <typename OnBlock>
void map_point_blocks(std::span<const double> xs, std::span<const double> ys,
                      const DeviceMapping& m, OnBlock&& on_block) {
    const std::size_t n = std::min(xs.size(), ys.size());
    const double ax = m.ax, bx = m.bx, ay = m.ay, by = m.by;
    if (m.x_scale.kind == ScaleFn::Kind::Linear && m.y_scale.kind == ScaleFn::Kind::Linear) {
        for (std::size_t start = 0; start < n; start += kMappingBlock) {
            const double* x = xs.data() + start;
            const double* y = ys.data() + start;
            on_block(
                [=](std::size_t j) {
                    return Point{map_coordinate(ax, bx, x[j]), map_coordinate(ay, by, y[j])};
                },
                std::min(kMappingBlock, n - start));
        }
        return;
    }
    double dx[kMappingBlock], dy[kMappingBlock];
    for (std::size_t start = 0; start < n; start += kMappingBlock) {
        const std::size_t count = std::min(kMappingBlock, n - start);
        scale_affine_block(m.x_scale, ax, bx, xs.data() + start, dx, count);
        scale_affine_block(m.y_scale, ay, by, ys.data() + start, dy, count);
        on_block([&](std::size_t j) { return Point{dx[j], dy[j]}; }, count);
    }
}

// Calls visit(point) for every usable mapped point of the first
// min(len(xs), len(ys)) pairs and gap() for every unusable one, in order.
template <typename Visit, typename Gap>
void map_points(std::span<const double> xs, std::span<const double> ys, const DeviceMapping& m,
                Visit&& visit, Gap&& gap) {
    map_point_blocks(xs, ys, m, [&](auto point_at, std::size_t count) {
        for (std::size_t j = 0; j < count; ++j) {
            const Point p = point_at(j);
            if (usable(p))
                visit(p);
            else
                gap();
        }
    });
}

// The polyline simplification of one run of usable points: points that
// stray less than `threshold` device units from the current direction are
// dropped. Runs of two points or fewer, and a threshold <= 0, are returned
// unchanged.
std::vector<Point> simplify_run(std::span<const Point> run, double threshold);

struct LineOptions {
    bool simplify = true;
    double simplify_threshold = 0.1;
};

// One stroked, unfilled path: the usable points split into runs at every
// unusable one, each run simplified, one subpath per run. The node is built
// even when no point is usable.
PathNode build_line_node(std::span<const double> xs, std::span<const double> ys,
                         const DeviceMapping& mapping, const StrokeStyle& stroke,
                         const LineOptions& options);

// A filled polygon running forward along (seq, lo) and back along
// (seq, hi), with (lo/hi, seq) when swap_axes is set; unusable points are
// left out. Nothing when fewer than three polygon points remain.
std::optional<PathNode> build_band_node(std::span<const double> seq, std::span<const double> lo,
                                        std::span<const double> hi, const DeviceMapping& mapping,
                                        Color fill, bool swap_axes);

}  // namespace corvanth
