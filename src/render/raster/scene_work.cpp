#include "scene_work.hpp"

#include <cmath>

#include "parallel.hpp"
#include "raster_path.hpp"
#include "render_cache.hpp"

namespace corvanth::raster {

namespace {

// Saturating float-to-unsigned conversion; NaN gives `nan_value`.
std::uint64_t to_u64(double v, std::uint64_t nan_value) {
    if (std::isnan(v)) return nan_value;
    if (v <= 0.0) return 0;
    if (v >= 18446744073709551615.0) return UINT64_MAX;
    return static_cast<std::uint64_t>(v);
}

// max(1, v), NaN counting as 1.
std::uint64_t at_least_one(double v) {
    const std::uint64_t n = to_u64(v, 1);
    return n < 1 ? 1 : n;
}

// The smallest box around every point of the path (control points
// included); an empty path is a box at the origin.
Box element_box(const PathData& path) {
    Box box;
    for (const Point& p : path.points()) box.add(p.x, p.y);
    if (box.empty()) box.add(0, 0);
    return box;
}

std::uint64_t sum_work(const std::vector<Node>& nodes, const Affine& t, std::size_t depth);

std::uint64_t path_work(const PathNode& node, const Affine& t) {
    const Box device = map_box(element_box(node.path), t);
    return std::uint64_t(node.path.size()) * at_least_one(device.height());
}

std::uint64_t text_work(const TextNode& node, const Affine& t) {
    std::uint64_t sum = 0;
    for (const GlyphRun& run : node.runs)
        sum += std::uint64_t(run.glyphs.size()) * at_least_one(std::fabs(t.d) * run.size);
    return sum;
}

std::uint64_t image_work(const ImageNode& node, const Affine& t) {
    const Box device = map_box(Box::of(node.x0, node.y0, node.x1, node.y1), t);
    return to_u64(device.width() * device.height(), 0) >> 5;
}

std::uint64_t markers_work(const MarkersNode& node, const Affine& t) {
    const Box device = map_box(element_box(node.marker), t);
    return std::uint64_t(node.points.size()) * at_least_one(device.width()) *
           at_least_one(device.height());
}

std::uint64_t node_work(const Node& node, const Affine& t, std::size_t depth) {
    switch (node.index()) {
        case 0: return path_work(std::get<PathNode>(node), t);
        case 1: return text_work(std::get<TextNode>(node), t);
        case 2: return image_work(std::get<ImageNode>(node), t);
        case 3: return markers_work(std::get<MarkersNode>(node), t);
        default: {
            const Group& group = std::get<Group>(node);
            if (depth >= kMaxGroupDepth) return 0;  // not drawn either
            return sum_work(group.children, t.then_inner(group.transform), depth + 1);
        }
    }
}

std::uint64_t sum_work(const std::vector<Node>& nodes, const Affine& t, std::size_t depth) {
    std::uint64_t sum = 0;
    for (const Node& node : nodes) {
        // Measuring walks every point of every path: on a large scene long
        // enough to need a look at cancellation.
        parallel::throw_if_cancelled();
        sum += node_work(node, t, depth);
    }
    return sum;
}

}  // namespace

std::uint64_t scene_work(const std::vector<Node>& nodes, const Affine& transform) {
    return sum_work(nodes, transform, 0);
}

}  // namespace corvanth::raster
