/*
 * Fills the render cache once before the bands start. walk descends the node tree under the
 * accumulated transform. It converts long paths and files each verb under every band its
 * device-space y extent (widened by a pixel, or by the stroke's reach) can touch, scales images to
 * their target size, and builds stamp tiles for large marker sets, filing each point under the
 * bands its stamp can land in. While drawing, band_of compares a canvas's transform with the one
 * the cache was prepared under to find which band's lists apply. Cancellation is checked between
 * nodes and every 65536 items within long lists.
 */
#include "render_cache.hpp"

#include <algorithm>
#include <cmath>

#include "parallel.hpp"
#include "raster_stroke.hpp"
#include "stroker.hpp"

namespace corvanth::raster {

namespace {

// Long paths and marker lists are bucketed with a look at cancellation
// every this many items.
constexpr std::uint32_t kItemsBetweenLooks = 1 << 16;

void look_at_cancellation(std::size_t item) {
    // Item 0 passes the test too, so a check happens before the first item of every list.
    if (item % kItemsBetweenLooks == 0) parallel::throw_if_cancelled();
}

// Appends v to the lists of the bands that rows [top, bottom] reach.
template <typename Item>
void bucket(std::vector<std::vector<Item>>& bands, std::uint32_t rows, double top, double bottom,
            const Item& v) {
    // NaN bounds fail both comparisons and are dropped, as are ranges wholly above row 0 or below
    // the last band.
    if (!(bottom >= 0.0) || !(top < double(bands.size()) * rows)) return;
    const std::size_t first = top <= 0.0 ? 0 : static_cast<std::size_t>(top / rows);
    // The 1e15 cap keeps huge or infinite bottoms from overflowing the cast. With rows 100, top
    // 150 and bottom 320, the item goes into bands 1 through 3.
    const std::size_t last =
        std::min(bands.size() - 1, static_cast<std::size_t>(std::min(bottom / rows, 1e15)));
    for (std::size_t k = first; k <= last; ++k) bands[k].push_back(v);
}

CachedPath prepare_path(const PathNode& node, const Affine& transform, std::uint32_t rows) {
    CachedPath out;
    out.path = to_raster_path(node.path);
    // With rows 0 the conversion is kept but no band lists are made, so band_list yields nullptr
    // and the path is drawn whole.
    if (!out.path || rows == 0) return out;
    const RasterPath& path = *out.path;
    out.layout = layout_of(path);
    out.t = rasteriser_transform(transform);
    const Affine& t = out.t;
    const Box device = device_box(path, t);
    // One band past the last one the bottom reaches, clamped to [1, 1e6]: bottom 950 with rows 100
    // gives ceil(9.5) + 1 = 11. A non-finite box gives 0 and leaves the lists empty.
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
    // Only the y row of the rounded transform is needed, since bands split the page by rows.
    auto y_of = [&](std::uint32_t k) {
        return t.b * double(path.points[k].x) + t.d * double(path.points[k].y) + t.f;
    };
    for (std::uint32_t v = 0; v < path.verbs.size(); ++v) {
        look_at_cancellation(v);
        const Verb verb = path.verbs[v];
        if (verb == Verb::Close) continue;
        // verb_point holds the index of the verb's first point.
        const std::uint32_t k = out.layout.verb_point[v];
        double top, bottom;
        // A Move's entry stands for the implicit closing edge of its subpath, from the subpath's
        // last point back to the move point, which fill edges include.
        if (verb == Verb::Move) {  // the closing edge
            const auto& sub = out.layout.subpaths[out.layout.verb_subpath[v]];
            top = std::min(y_of(k), y_of(sub.last_point));
            bottom = std::max(y_of(k), y_of(sub.last_point));
        } else {
            // The previous point is the segment's start. Together with its control points it
            // bounds the whole curve, so the min and max of these y values cover every row the
            // segment crosses.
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

// The stamp of a point drawn in band k passes the drawing's own row test
// when its device y lies within (k rows + above, k rows + below); a pixel
// more on each side covers any rounding, and the drawing tests again.
CachedMarkers prepare_markers(const MarkersNode& node, StampTiles tiles, const Affine& transform,
                              std::uint32_t rows) {
    CachedMarkers out{std::move(tiles), rasteriser_transform(transform), {}};
    // With rows 0, or more points than a uint32 index can name, bands stays empty and every point
    // is drawn.
    if (rows == 0 || node.points.size() > UINT32_MAX) return out;
    // The unrounded transform is used here, not out.t, so the y values match the ones the drawing
    // computes.
    const Affine& t = transform;  // as the drawing maps its points
    const double above = double(out.tiles.offset_y) - out.tiles.height - 3.0;
    const double below = double(out.tiles.offset_y) + rows + 3.0;
    std::size_t bands = 0;
    for (std::size_t i = 0; i < node.points.size(); ++i) {
        look_at_cancellation(i);
        const Point& p = node.points[i];
        const double y = t.b * p.x + t.d * p.y + t.f;
        // The 1e9 cap keeps the band count below anything a cast could overflow.
        if (!(y - above > 0.0) || !(y - above < 1e9)) continue;  // NaN, infinite, above the page
        bands = std::max(bands, static_cast<std::size_t>((y - above) / rows) + 1);
    }
    // At least one list is kept, so a node with every point rejected still counts as bucketed and
    // draws nothing.
    out.bands.resize(std::max<std::size_t>(bands, 1));
    // A uint32 index is enough here because sizes above UINT32_MAX returned earlier.
    for (std::uint32_t i = 0; i < node.points.size(); ++i) {
        look_at_cancellation(i);
        const Point& p = node.points[i];
        const double y = t.b * p.x + t.d * p.y + t.f;
        // Band k gets the point when k·rows lies between y − below and y − above, the range the
        // drawing's row test accepts.
        bucket(out.bands, rows, y - below, y - above, MarkerRef{p, i});
    }
    return out;
}

// Entries are keyed by node address, so the tree must stay where it is while the cache is in use.
// Recursion stops at kMaxGroupDepth, the same depth at which render_group stops drawing.
void walk(const std::vector<Node>& nodes, const Affine& t, std::size_t depth, RenderCache& cache) {
    for (const Node& node : nodes) {
        parallel::throw_if_cancelled();
        if (const auto* path = std::get_if<PathNode>(&node)) {
            if (path->path.size() >= kCachedPathElements)
                cache.paths[path] = prepare_path(*path, t, cache.band_rows);
        } else if (const auto* image = std::get_if<ImageNode>(&node)) {
            const ImageSize size = image_target_size(*image, t);
            if (std::optional<ArgbImage> pixmap = image_pixmap(image->image, size))
                cache.images[ImageKey{image->image.rgba.get(), size}] = std::move(*pixmap);
        } else if (const auto* markers = std::get_if<MarkersNode>(&node)) {
            // Smaller sets are drawn without tiles, so nothing is cached for them.
            if (markers->points.size() < kTiledMarkerCount) continue;
            const std::optional<RasterPath> shape = to_raster_path(markers->marker);
            if (!shape) continue;
            if (std::optional<StampTiles> tiles = build_stamp_tiles(
                    *shape, marker_paint(*markers), markers->colors.has_value(), t))
                cache.stamps[markers] = prepare_markers(*markers, std::move(*tiles), t,
                                                        cache.band_rows);
        } else if (const auto* group = std::get_if<Group>(&node)) {
            if (depth < kMaxGroupDepth)
                walk(group->children, t.then_inner(group->transform), depth + 1, cache);
        }
    }
}

}  // namespace

std::optional<std::size_t> band_of(const Affine& cached_t, const Affine& t, int rows,
                                   std::uint32_t band_rows) {
    const Affine r = rasteriser_transform(t);
    const Affine& c = cached_t;
    // Any difference in the linear part means the cached lists do not describe this drawing.
    if (band_rows == 0 || r.a != c.a || r.b != c.b || r.c != c.c || r.d != c.d) return std::nullopt;
    // A band's transform is the page's shifted up by its first row: with band_rows 100, a shift of
    // 300 gives band 3, while 250 is not a whole band and gives nullopt.
    const double shift = c.f - r.f;
    // A canvas taller than one band would need rows from more than one list.
    if (!(shift >= 0.0) || rows > int(band_rows)) return std::nullopt;
    const double k = std::floor(shift / band_rows);
    if (k * band_rows != shift) return std::nullopt;
    return static_cast<std::size_t>(k);
}

void build_render_cache(const std::vector<Node>& nodes, const Affine& transform,
                        RenderCache& cache) {
    // The walk starts at depth 0, as render_node does.
    walk(nodes, transform, 0, cache);
}

}  // namespace corvanth::raster
