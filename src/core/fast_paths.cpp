#include "fast_paths.hpp"

#include <utility>

namespace corvanth {

namespace {

Point minus(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
double squared_length(Point v) { return v.x * v.x + v.y * v.y; }

// MoveTo the first point, LineTo each following one.
void append_subpath(PathData& path, std::span<const Point> points) {
    if (points.empty()) return;
    path.emplace_back(std::in_place_type<MoveTo>, points[0]);
    for (std::size_t i = 1; i < points.size(); ++i)
        path.emplace_back(std::in_place_type<LineTo>, points[i]);
}

}  // namespace

std::vector<Point> simplify_run(std::span<const Point> run, double threshold) {
    const std::size_t m = run.size();
    if (m <= 2 || threshold <= 0.0) return {run.begin(), run.end()};

    const double limit2 = threshold * threshold;
    std::vector<Point> out;
    out.reserve(m / 2 + 2);

    Point origin = run[0];
    out.push_back(origin);
    bool has_direction = false;
    Point direction{};
    double length2 = 0.0;  // |direction|^2, above limit2 whenever has_direction
    Point candidate{};
    double left = 0.0, right = 0.0;  // largest squared deviation on each side

    std::size_t i = 1;
    while (i < m) {
        if (!has_direction) {
            // The last point never becomes a candidate: the end rule adds it.
            if (i == m - 1) break;
            candidate = run[i];
            direction = minus(candidate, origin);
            length2 = squared_length(direction);
            ++i;
            // Too short to point anywhere: the next point tries again.
            has_direction = length2 > limit2;
            continue;
        }

        // The hot loop: points that emit nothing. It makes no calls, so its
        // state stays in registers.
        Point q{};
        bool emit = false;
        for (; i < m; ++i) {
            q = run[i];
            const Point v = minus(q, origin);
            const double dot = direction.x * v.x + direction.y * v.y;
            double perp2 = squared_length(v) - dot * dot / length2;
            if (!(perp2 > 0.0)) perp2 = 0.0;  // rounding below zero, or NaN from overflow
            const double cross = direction.x * v.y - direction.y * v.x;
            if (cross >= 0.0)
                left = std::max(left, perp2);
            else
                right = std::max(right, perp2);
            // A point behind the origin means the line doubles back: the
            // candidate is a turning point and must stay.
            if (dot < 0.0 || std::sqrt(left) + std::sqrt(right) > threshold) {
                emit = true;
                break;
            }
            candidate = q;
        }
        if (!emit) break;

        out.push_back(candidate);
        origin = candidate;
        left = right = 0.0;
        const Point next = minus(q, candidate);
        const double next2 = squared_length(next);
        has_direction = next2 > limit2;
        if (has_direction) {
            direction = next;
            length2 = next2;
        }
        candidate = q;
        ++i;
    }

    const Point last = run[m - 1];
    if (!(last == out.back())) out.push_back(last);
    return out;
}

PathNode build_line_node(std::span<const double> xs, std::span<const double> ys,
                         const DeviceMapping& mapping, const StrokeStyle& stroke,
                         const LineOptions& options) {
    PathNode node;
    node.stroke = make_stroke(stroke);
    node.fill_rule = FillRule::NonZero;
    PathData& path = node.path;

    if (!options.simplify) {
        // Without simplification a run needs no buffer: each usable point
        // continues the current subpath, or starts one after a gap.
        path.reserve(std::min(xs.size(), ys.size()));
        bool in_run = false;
        map_points(
            xs, ys, mapping,
            [&](Point p) {
                if (in_run) {
                    path.emplace_back(std::in_place_type<LineTo>, p);
                } else {
                    path.emplace_back(std::in_place_type<MoveTo>, p);
                    in_run = true;
                }
            },
            [&] { in_run = false; });
        // Mostly unusable data must not pin memory for every input point.
        if (path.capacity() / 2 > path.size()) path.shrink_to_fit();
        return node;
    }

    // One buffer for every run, sized once: growing it by doubling would
    // copy a long run several times over.
    std::vector<Point> run;
    run.reserve(std::min(xs.size(), ys.size()));
    auto flush = [&] {
        if (run.empty()) return;
        if (run.size() > 2)
            append_subpath(path, simplify_run(run, options.simplify_threshold));
        else
            append_subpath(path, run);
        run.clear();
    };
    map_points(xs, ys, mapping, [&](Point p) { run.push_back(p); }, flush);
    flush();
    return node;
}

std::optional<PathNode> build_band_node(std::span<const double> seq, std::span<const double> lo,
                                        std::span<const double> hi, const DeviceMapping& mapping,
                                        Color fill, bool swap_axes) {
    const std::size_t n = std::min({seq.size(), lo.size(), hi.size()});
    if (n < 2) return std::nullopt;

    std::vector<Point> forward, backward;
    forward.reserve(n);
    backward.reserve(n);
    with_point_mapper(mapping, [&](auto map) {
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t k = n - 1 - i;
            const Point f = swap_axes ? map(lo[i], seq[i]) : map(seq[i], lo[i]);
            if (usable(f)) forward.push_back(f);
            const Point b = swap_axes ? map(hi[k], seq[k]) : map(seq[k], hi[k]);
            if (usable(b)) backward.push_back(b);
        }
    });

    std::vector<Point>& polygon = forward;
    polygon.insert(polygon.end(), backward.begin(), backward.end());
    if (polygon.size() <= 2) return std::nullopt;

    PathNode node;
    node.path = polyline_path(polygon, true);
    node.fill = fill;
    node.fill_rule = FillRule::NonZero;
    return node;
}

}  // namespace corvanth
