// Fills and strokes go through our own scan converter and stroker and are
// composited straight onto the pixels; layers stay with cairo, which sets
// the whole state it needs and is checked for its sticky error status.
#include "draw_ops.hpp"

#include <algorithm>
#include <cmath>

#include "coverage.hpp"
#include "fill_edges.hpp"
#include "paint_coverage.hpp"
#include "stroker.hpp"
#include "through_mask.hpp"

namespace corvanth::raster {

namespace {

// A colour with zero alpha draws nothing, so every operation that takes a colour returns before
// building edges.
bool visible(Color c) { return c.a != 0; }

CoverageAccumulator& accumulator() {
    // Each thread has one accumulator that is reused by every call. Every operation resets it to
    // its own canvas or mask size before adding edges, so nothing is left over from the previous
    // call.
    thread_local CoverageAccumulator acc;
    return acc;
}

void paint(Canvas& canvas, CoverageAccumulator& acc, FillRule rule, Color color,
           const CoverageMask* mask) {
    // The pixels are written directly between begin_direct and end_direct.
    const PixelView target = canvas.begin_direct();
    if (mask) {
        const MaskView m = mask->view();
        // The mask's view exists only inside this branch, so its address is passed from here.
        paint_coverage(acc, rule, premultiplied_argb(color), target, &m);
    } else {
        paint_coverage(acc, rule, premultiplied_argb(color), target, nullptr);
    }
    canvas.end_direct();
}

}  // namespace

void fill_path(Canvas& canvas, const RasterPath& path, const Affine& transform, Color color,
               FillRule rule, const CoverageMask* mask) {
    if (!visible(color)) return;
    const Affine t = rasteriser_transform(transform);
    const Box device = device_box(path, t);
    // Paths whose device box is not finite are skipped before any edges are built. So are paths
    // whose box, grown by one pixel for anti-aliasing, misses the canvas.
    if (!device.finite() || !device.expanded(1.0).intersects(canvas_box(canvas))) return;
    CoverageAccumulator& acc = accumulator();
    acc.reset(canvas.width(), canvas.height());
    add_fill_edges(acc, path, layout_of(path), t);
    paint(canvas, acc, rule, color, mask);
}

void fill_cut_paths(Canvas& canvas, std::span<const CutPath> paths, const Affine& transform,
                    Color color, const CoverageMask* mask) {
    if (!visible(color) || paths.empty()) return;
    const Affine t = rasteriser_transform(transform);
    CoverageAccumulator& acc = accumulator();
    acc.reset(canvas.width(), canvas.height());
    bool any = false;
    for (const CutPath& p : paths) {
        const Box device = device_box(*p.path, t);
        if (!device.finite() || !device.expanded(1.0).intersects(canvas_box(canvas))) continue;
        // All paths share one accumulator, and each adds its edges only after the accumulator is
        // cut to that path's box. Overlapping paths therefore cover each pixel once under the
        // non-zero rule.
        acc.cut_to(p.cut.left, p.cut.top, p.cut.right, p.cut.bottom);
        add_fill_edges(acc, *p.path, layout_of(*p.path), t);
        any = true;
    }
    // If every path was skipped, nothing is painted.
    if (any) paint(canvas, acc, FillRule::NonZero, color, mask);
}

void stroke_path(Canvas& canvas, const RasterPath& path, const Affine& transform, Color color,
                 const RasterStroke& stroke, const CoverageMask* mask) {
    if (!visible(color) || !strokable(stroke)) return;
    const Affine t = rasteriser_transform(transform);
    // A pen squashed flat has no outline.
    if (!t.is_invertible()) return;
    const Box device = device_box(path, t);
    // The path's box is grown by how far the pen can reach past the path, so a stroke whose path
    // lies just off the canvas is still drawn.
    const double reach = stroke_reach(stroke, t);
    if (!device.finite() || !std::isfinite(reach) ||
        !device.expanded(reach).intersects(canvas_box(canvas)))
        return;
    CoverageAccumulator& acc = accumulator();
    acc.reset(canvas.width(), canvas.height());
    add_stroke(acc, path, layout_of(path), stroke, t);
    paint(canvas, acc, FillRule::NonZero, color, mask);
}

void fill_path_listed(Canvas& canvas, const RasterPath& path, const PathLayout& layout,
                      const std::vector<std::uint32_t>& verbs, const Affine& transform,
                      Color color, FillRule rule, const CoverageMask* mask) {
    if (!visible(color)) return;
    const Affine t = rasteriser_transform(transform);
    CoverageAccumulator& acc = accumulator();
    acc.reset(canvas.width(), canvas.height());
    // Only the listed verbs add edges, and no device-box test is made here.
    for (const std::uint32_t v : verbs) add_fill_verb(acc, path, layout, v, t);
    paint(canvas, acc, rule, color, mask);
}

void stroke_path_listed(Canvas& canvas, const RasterPath& path, const PathLayout& layout,
                        const std::vector<std::uint32_t>& verbs, const Affine& transform,
                        Color color, const RasterStroke& stroke, const CoverageMask* mask) {
    if (!visible(color) || !strokable(stroke)) return;
    const Affine t = rasteriser_transform(transform);
    if (!t.is_invertible()) return;
    // A dashed stroke goes to stroke_path with the original transform and the whole path, and the
    // verb list is not used.
    if (stroke.dash) {
        stroke_path(canvas, path, transform, color, stroke, mask);
        return;
    }
    CoverageAccumulator& acc = accumulator();
    acc.reset(canvas.width(), canvas.height());
    add_stroke_listed(acc, path, layout, stroke, t, verbs);
    paint(canvas, acc, FillRule::NonZero, color, mask);
}

void draw_layer(Canvas& canvas, const Canvas& layer, double opacity) {
    cairo_t* cr = canvas.cr();
    // Flushing before the layer is used as a source completes any drawing still pending on it.
    cairo_surface_flush(layer.surface());
    // With the identity matrix and nearest filtering, the layer lands pixel for pixel at device
    // (0, 0).
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, layer.surface(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint_with_alpha(cr, std::clamp(opacity, 0.0, 1.0));
    // Resetting the source drops the context's reference to the layer's surface.
    cairo_set_source_rgba(cr, 0, 0, 0, 0);
    canvas.recover();
}

void fill_mask(CoverageMask& mask, const RasterPath& path, const Affine& transform,
               FillRule rule) {
    const Affine t = rasteriser_transform(transform);
    const Box device = device_box(path, t);
    // A mask has no visibility test, only one for a finite box.
    if (!device.finite()) return;
    CoverageAccumulator& acc = accumulator();
    acc.reset(mask.width(), mask.height());
    add_fill_edges(acc, path, layout_of(path), t);
    paint_coverage_mask(acc, rule, mask.data(), mask.stride());
    // The mask bytes were written behind cairo's back, so cairo must be told they changed.
    cairo_surface_mark_dirty(mask.surface());
}

void intersect_masks(CoverageMask& inner, const CoverageMask& outer) {
    std::uint8_t* data = inner.data();
    const MaskView out = outer.view();
    const std::ptrdiff_t stride = inner.stride();
    for (int y = 0; y < inner.height(); ++y) {
        // Rows of outer are read at inner's width and height, so outer must be at least as large
        // as inner.
        std::uint8_t* row = data + y * stride;
        const std::uint8_t* outer_row = out.data + y * out.stride;
        for (int x = 0; x < inner.width(); ++x) {
            // (v + v / 256) / 256 divides by 255 with rounding. For 255 and 255: v = 65153, v /
            // 256 = 254, and (65153 + 254) / 256 = 255. For 128 and 255: v = 32768, and 32896 /
            // 256 = 128.
            const unsigned v = unsigned(outer_row[x]) * row[x] + 128;
            row[x] = static_cast<std::uint8_t>((v + v / 256) / 256);
        }
    }
    cairo_surface_mark_dirty(inner.surface());
}

}  // namespace corvanth::raster
