#include "fast_paths.hpp"

#include <array>
#include <utility>

#include "simplify.hpp"

namespace corvanth {

std::vector<Point> simplify_run(std::span<const Point> run, double threshold) {
    std::vector<Point> out;
    out.reserve(run.size() / 2 + 2);
    auto sink = [&out](Point p, bool) { out.push_back(p); };
    RunSimplifier simplifier(threshold, sink);
    simplifier.add(run);
    simplifier.finish();
    return out;
}

namespace {

// Passes the usable mapped points to on_block(points) in consecutive blocks
// and calls end_run() where an unusable point ends a run of them, and once
// after the last point. Runs are split across blocks, so no buffer grows
// with a run.
template <typename OnBlock, typename EndRun>
void for_each_run_block(std::span<const double> xs, std::span<const double> ys,
                        const DeviceMapping& mapping, OnBlock&& on_block, EndRun&& end_run) {
    std::array<Point, 1024> block;
    std::size_t filled = 0;
    auto pass_block = [&] {
        if (filled == 0) return;
        on_block(std::span<const Point>(block.data(), filled));
        filled = 0;
    };
    map_points(
        xs, ys, mapping,
        [&](Point p) {
            block[filled++] = p;
            if (filled == block.size()) pass_block();
        },
        [&] {
            pass_block();
            end_run();
        });
    pass_block();
    end_run();
}

}  // namespace

PathNode build_line_node(std::span<const double> xs, std::span<const double> ys,
                         const DeviceMapping& mapping, const StrokeStyle& stroke,
                         const LineOptions& options) {
    PathNode node;
    node.stroke = make_stroke(stroke);
    node.fill_rule = FillRule::NonZero;
    PathData& path = node.path;

    if (!options.simplify) {
        // Each block continues the current subpath, or starts one after a gap.
        path.reserve(std::min(xs.size(), ys.size()));
        bool in_run = false;
        for_each_run_block(
            xs, ys, mapping,
            [&](std::span<const Point> points) {
                path.append_polyline(points, !in_run);
                in_run = true;
            },
            [&] { in_run = false; });
        // Mostly unusable data must not pin memory for every input point.
        path.release_spare_room();
        return node;
    }

    // Runs are simplified as they are mapped.
    auto sink = [&path](Point p, bool starts_subpath) {
        if (starts_subpath)
            path.move_to(p);
        else
            path.line_to(p);
    };
    RunSimplifier simplifier(options.simplify_threshold, sink);
    for_each_run_block(
        xs, ys, mapping, [&](std::span<const Point> points) { simplifier.add(points); },
        [&] { simplifier.finish(); });
    return node;
}

std::optional<PathNode> build_band_node(std::span<const double> seq, std::span<const double> lo,
                                        std::span<const double> hi, const DeviceMapping& mapping,
                                        Color fill, bool swap_axes) {
    const std::size_t n = std::min({seq.size(), lo.size(), hi.size()});
    if (n < 2) return std::nullopt;

    // The polygon goes straight into the path, a block of usable points at
    // a time: first the forward edge, then the backward one.
    PathNode node;
    PathData& path = node.path;
    path.reserve(2 * n + 1);
    std::array<Point, 1024> block;
    std::size_t filled = 0, kept = 0;
    auto pass_block = [&] {
        path.append_polyline(std::span<const Point>(block.data(), filled), kept == 0);
        kept += filled;
        filled = 0;
    };
    auto keep = [&](Point p) {
        if (!usable(p)) return;
        block[filled++] = p;
        if (filled == block.size()) pass_block();
    };
    with_point_mapper(mapping, [&](auto map) {
        for (std::size_t i = 0; i < n; ++i)
            keep(swap_axes ? map(lo[i], seq[i]) : map(seq[i], lo[i]));
        for (std::size_t k = n; k-- > 0;)
            keep(swap_axes ? map(hi[k], seq[k]) : map(seq[k], hi[k]));
    });
    pass_block();
    if (kept <= 2) return std::nullopt;
    path.close();
    path.release_spare_room();
    node.fill = fill;
    node.fill_rule = FillRule::NonZero;
    return node;
}

}  // namespace corvanth
