/*
 * Draws one scene node onto a canvas, choosing the routine by variant alternative and recursing
 * into groups with the accumulated transform, clip mask and optional caches. Paths, images and
 * marker sets use what the render cache prepared when it holds an entry, and otherwise convert or
 * build their own copy for this call. When the cache's per-band lists match the canvas's
 * transform, only the listed verbs or points are drawn. Groups build their own clip mask and,
 * below full opacity, an offscreen layer the size of the target.
 */
#include "render_node.hpp"

#include <cmath>

#include "cached_text.hpp"
#include "draw_image.hpp"
#include "draw_ops.hpp"
#include "glyph_pen.hpp"
#include "image_prep.hpp"
#include "raster_path.hpp"
#include "render_cache.hpp"
#include "stamp_tiles.hpp"

namespace corvanth::raster {

namespace {

void render_path(Canvas& target, const PathNode& node, const Affine& t, const CoverageMask* mask,
                 const RenderCache* cache) {
    const CachedPath* cached = nullptr;
    if (cache) {
        auto found = cache->paths.find(&node);
        if (found != cache->paths.end()) cached = &found->second;
    }
    std::optional<RasterPath> own;
    const RasterPath* p = nullptr;
    if (cached) {
        // A cached entry without a path means the conversion found nothing to draw, so it is not
        // attempted again.
        if (!cached->path) return;
        p = &*cached->path;
    } else {
        own = to_raster_path(node.path);
        if (!own) return;
        p = &*own;
    }
    // band stays absent when the path was not cached or the transform does not line up with a
    // band; band_list then yields nullptr and the whole path is drawn.
    const std::optional<std::size_t> band =
        cached ? band_of(cached->t, t, target.height(), cache->band_rows) : std::nullopt;
    if (node.fill) {
        // Fill and stroke choose independently: stroke_bands is empty when the stroke was not
        // strokable at cache time, so the stroke falls back to stroke_path.
        if (const auto* verbs = cached ? band_list(cached->fill_bands, band) : nullptr)
            fill_path_listed(target, *p, cached->layout, *verbs, t, *node.fill, node.fill_rule,
                             mask);
        else
            fill_path(target, *p, t, *node.fill, node.fill_rule, mask);
    }
    if (node.stroke) {
        // The stroke is converted again on every call; the cache keeps only its verb lists.
        const RasterStroke stroke = to_raster_stroke(*node.stroke);
        if (const auto* verbs = cached ? band_list(cached->stroke_bands, band) : nullptr)
            stroke_path_listed(target, *p, cached->layout, *verbs, t, node.stroke->color, stroke,
                               mask);
        else
            stroke_path(target, *p, t, node.stroke->color, stroke, mask);
    }
}

void render_image(Canvas& target, const ImageNode& node, const Affine& t, const CoverageMask* mask,
                  const RenderCache* cache) {
    // The size depends on the current transform, so a lookup finds the cached pixmap only when it
    // matches the size walk computed.
    const ImageSize size = image_target_size(node, t);
    const ArgbImage* pixmap = nullptr;
    std::optional<ArgbImage> own;
    if (cache) {
        auto found = cache->images.find(ImageKey{node.image.rgba.get(), size});
        if (found != cache->images.end()) pixmap = &found->second;
    }
    if (!pixmap) {
        own = image_pixmap(node.image, size);
        if (!own) return;
        pixmap = &*own;
    }
    // The pixmap's own dimensions are passed because it may already be scaled to the target size
    // rather than kept at the source size.
    draw_image(target, *pixmap, image_transform(node, t, pixmap->width, pixmap->height), mask);
}

void render_markers(Canvas& target, const MarkersNode& node, const Affine& t,
                    const CoverageMask* mask, const RenderCache* cache) {
    const std::optional<RasterPath> shape = to_raster_path(node.marker);
    if (!shape) return;
    const MarkerPaint paint = marker_paint(node);
    if (node.points.size() >= kTiledMarkerCount) {
        const StampTiles* tiles = nullptr;
        const std::vector<MarkerRef>* points = nullptr;  // all of them
        std::optional<StampTiles> own;
        // With a cache but no entry (tile building failed while the cache was built), tiles stays
        // null and the markers are drawn directly; tiles are built here only when no cache was
        // given.
        if (cache) {
            auto found = cache->stamps.find(&node);
            if (found != cache->stamps.end()) {
                const CachedMarkers& cached = found->second;
                tiles = &cached.tiles;
                // A null list means every point; an empty list past the last band draws none.
                points = band_list(cached.bands,
                                   band_of(cached.t, t, target.height(), cache->band_rows));
            }
        } else {
            own = build_stamp_tiles(*shape, paint, node.colors.has_value(), t);
            if (own) tiles = &*own;
        }
        if (tiles) {
            draw_markers_tiled(target, node, *tiles, t, mask, points);
            return;
        }
    }
    // Reached for small marker sets and whenever no tiles are available.
    draw_markers_direct(target, node, *shape, paint, t, mask);
}

void render_text(Canvas& target, const TextNode& node, const Affine& t, const CoverageMask* mask,
                 const GlyphCache* glyphs) {
    // When the cached path reports failure, text is drawn again from outlines.
    if (glyphs && draw_text_cached(target, node, t, mask, *glyphs)) return;
    draw_text(target, node, t, mask);
}

void render_group(Canvas& target, const Group& group, const Affine& t, const CoverageMask* mask,
                  const RenderCache* cache, const GlyphCache* glyphs, std::size_t depth) {
    // The same bound walk uses, so the cache never prepares nodes that go undrawn.
    if (depth >= kMaxGroupDepth) return;
    const Affine inner = t.then_inner(group.transform);

    std::optional<CoverageMask> clip;
    if (group.clip) {
        // A clip path that converts to nothing adds no mask: its children draw with the parent's
        // mask.
        if (std::optional<RasterPath> path = to_raster_path(group.clip->path)) {
            clip = CoverageMask::create(target.width(), target.height());
            if (!clip) return;  // no room for the clip: drawing unclipped would be wrong
            fill_mask(*clip, *path, inner, group.clip->fill_rule);
            // Intersecting with the parent mask makes nested clips combine.
            if (mask) intersect_masks(*clip, *mask);
        }
    }
    const CoverageMask* child_mask = clip ? &*clip : mask;

    // NaN and values of 1 or more draw directly.
    if (group.opacity < 1.0f) {
        if (!(group.opacity > 0.0f)) return;  // clamped to 0: nothing would show
        // Children are composited into a layer the size of the target first, so overlapping
        // children do not show through one another when the group's opacity is applied once.
        std::optional<Canvas> layer = Canvas::transparent(target.width(), target.height());
        if (!layer) return;
        for (const Node& child : group.children)
            render_node(*layer, child, inner, child_mask, cache, glyphs, depth + 1);
        draw_layer(target, *layer, group.opacity);
        return;
    }
    for (const Node& child : group.children)
        render_node(target, child, inner, child_mask, cache, glyphs, depth + 1);
}

}  // namespace

void render_node(Canvas& target, const Node& node, const Affine& transform,
                 const CoverageMask* mask, const RenderCache* cache, const GlyphCache* glyphs,
                 std::size_t depth) {
    // The case indices follow the Node variant's order of alternatives, with Group taken as the
    // default.
    switch (node.index()) {
        case 0: return render_path(target, std::get<PathNode>(node), transform, mask, cache);
        case 1: return render_text(target, std::get<TextNode>(node), transform, mask, glyphs);
        case 2: return render_image(target, std::get<ImageNode>(node), transform, mask, cache);
        case 3: return render_markers(target, std::get<MarkersNode>(node), transform, mask, cache);
        default:
            return render_group(target, std::get<Group>(node), transform, mask, cache, glyphs,
                                depth);
    }
}

}  // namespace corvanth::raster
