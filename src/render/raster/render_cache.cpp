#include "render_cache.hpp"

namespace corvanth::raster {

namespace {

void walk(const std::vector<Node>& nodes, const Affine& t, std::size_t depth, RenderCache& cache) {
    for (const Node& node : nodes) {
        if (const auto* path = std::get_if<PathNode>(&node)) {
            if (path->path.size() >= kCachedPathElements)
                cache.paths[path] = to_raster_path(path->path);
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
