#include "render_cache.hpp"

#include <algorithm>
#include <cmath>

#include "raster_stroke.hpp"
#include "stroker.hpp"

namespace corvanth::raster {

namespace {

// Appends v to the lists of the bands that rows [top, bottom] reach.
void bucket(std::vector<std::vector<std::uint32_t>>& bands, std::uint32_t rows, double top,
            double bottom, std::uint32_t v) {
    if (!(bottom >= 0.0) || !(top < double(bands.size()) * rows)) return;
    const std::size_t first = top <= 0.0 ? 0 : static_cast<std::size_t>(top / rows);
    const std::size_t last =
        std::min(bands.size() - 1, static_cast<std::size_t>(std::min(bottom / rows, 1e15)));
    for (std::size_t k = first; k <= last; ++k) bands[k].push_back(v);
}

CachedPath prepare_path(const PathNode& node, const Affine& transform, std::uint32_t rows) {
    CachedPath out;
    out.path = to_raster_path(node.path);
    if (!out.path || rows == 0) return out;
    const RasterPath& path = *out.path;
    out.layout = layout_of(path);
    out.t = rasteriser_transform(transform);
    const Affine& t = out.t;
    const Box device = device_box(path, t);
    const std::size_t bands =
        device.finite() ? static_cast<std::size_t>(std::clamp(std::ceil(device.bottom / rows) + 1, 1.0, 1e6)) : 0;
    if (bands == 0) return out;
    // A margin of a pixel around what the drawing itself tests, so that the
    // lists hold every verb the drawing would not leave out.
    double reach = -1.0;
    if (node.stroke) {
        const RasterStroke stroke = to_raster_stroke(*node.stroke);
        if (strokable(stroke)) reach = stroke_cull_reach(stroke, t) + 1.0;
    }
    if (node.fill) out.fill_bands.resize(bands);
    if (reach >= 0.0) out.stroke_bands.resize(bands);
    auto y_of = [&](std::uint32_t k) {
        return t.b * double(path.points[k].x) + t.d * double(path.points[k].y) + t.f;
    };
    for (std::uint32_t v = 0; v < path.verbs.size(); ++v) {
        const Verb verb = path.verbs[v];
        if (verb == Verb::Close) continue;
        const std::uint32_t k = out.layout.verb_point[v];
        double top, bottom;
        if (verb == Verb::Move) {  // the closing edge
            const auto& sub = out.layout.subpaths[out.layout.verb_subpath[v]];
            top = std::min(y_of(k), y_of(sub.last_point));
            bottom = std::max(y_of(k), y_of(sub.last_point));
        } else {
            top = bottom = y_of(k - 1);
            for (int j = 0; j < verb_point_count(verb); ++j) {
                top = std::min(top, y_of(k + j));
                bottom = std::max(bottom, y_of(k + j));
            }
        }
        if (node.fill) bucket(out.fill_bands, rows, top - 1.0, bottom + 1.0, v);
        if (reach >= 0.0) bucket(out.stroke_bands, rows, top - reach, bottom + reach, v);
    }
    return out;
}

void walk(const std::vector<Node>& nodes, const Affine& t, std::size_t depth, RenderCache& cache) {
    for (const Node& node : nodes) {
        if (const auto* path = std::get_if<PathNode>(&node)) {
            if (path->path.size() >= kCachedPathElements)
                cache.paths[path] = prepare_path(*path, t, cache.band_rows);
        } else if (const auto* image = std::get_if<ImageNode>(&node)) {
            const ImageSize size = image_target_size(*image, t);
            if (std::optional<ArgbImage> pixmap = image_pixmap(image->image, size))
                cache.images[ImageKey{image->image.rgba.get(), size}] = std::move(*pixmap);
        } else if (const auto* markers = std::get_if<MarkersNode>(&node)) {
            if (markers->points.size() < kTiledMarkerCount) continue;
            const std::optional<RasterPath> shape = to_raster_path(markers->marker);
            if (!shape) continue;
            if (std::optional<StampTiles> tiles = build_stamp_tiles(
                    *shape, marker_paint(*markers), markers->colors.has_value(), t))
                cache.stamps[markers] = std::move(*tiles);
        } else if (const auto* group = std::get_if<Group>(&node)) {
            if (depth < kMaxGroupDepth)
                walk(group->children, t.then_inner(group->transform), depth + 1, cache);
        }
    }
}

}  // namespace

void build_render_cache(const std::vector<Node>& nodes, const Affine& transform,
                        RenderCache& cache) {
    walk(nodes, transform, 0, cache);
}

}  // namespace corvanth::raster
