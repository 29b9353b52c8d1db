// Every operation sets the whole cairo state it needs and leaves the
// context with the identity matrix, so operations never leak into each
// other, and every one ends by checking cairo's sticky error status.
#include "draw_ops.hpp"

#include <algorithm>
#include <cmath>

#include "path_emit.hpp"

namespace corvanth::raster {

namespace {

void set_color(cairo_t* cr, Color c) {
    cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0);
}

cairo_fill_rule_t cairo_rule(FillRule rule) {
    return rule == FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING;
}

cairo_line_cap_t cairo_cap(LineCap cap) {
    switch (cap) {
        case LineCap::Round: return CAIRO_LINE_CAP_ROUND;
        case LineCap::Square: return CAIRO_LINE_CAP_SQUARE;
        default: return CAIRO_LINE_CAP_BUTT;
    }
}

cairo_line_join_t cairo_join(LineJoin join) {
    switch (join) {
        case LineJoin::Miter: return CAIRO_LINE_JOIN_MITER;
        case LineJoin::Bevel: return CAIRO_LINE_JOIN_BEVEL;
        default: return CAIRO_LINE_JOIN_ROUND;
    }
}

Box canvas_box(const Canvas& canvas) { return Box::of(0, 0, canvas.width(), canvas.height()); }

// Runs draw(cr) so that what it draws reaches the canvas multiplied by the
// mask: drawn into a group no larger than `device` (whole pixels, within
// the canvas), which is then painted through the mask.
template <typename Draw>
void through_mask(Canvas& canvas, const CoverageMask* mask, const Box& device, Draw&& draw) {
    cairo_t* cr = canvas.cr();
    if (!mask) {
        draw(cr);
        return;
    }
    const double x0 = std::max(0.0, std::floor(device.left));
    const double y0 = std::max(0.0, std::floor(device.top));
    const double x1 = std::min<double>(canvas.width(), std::ceil(device.right));
    const double y1 = std::min<double>(canvas.height(), std::ceil(device.bottom));
    if (!(x0 < x1 && y0 < y1)) return;
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
    cairo_clip(cr);
    cairo_push_group(cr);
    draw(cr);
    cairo_pop_group_to_source(cr);
    cairo_mask_surface(cr, mask->surface(), 0, 0);
    cairo_restore(cr);
}

bool visible(Color c) { return c.a != 0; }

}  // namespace

void fill_path(Canvas& canvas, const RasterPath& path, const Affine& transform, Color color,
               FillRule rule, const CoverageMask* mask) {
    if (!visible(color)) return;
    const Affine t = rasteriser_transform(transform);
    const Box device = device_box(path, t);
    if (!device.finite() || !device.expanded(1.0).intersects(canvas_box(canvas))) return;
    through_mask(canvas, mask, device.expanded(1.0), [&](cairo_t* cr) {
        emit_path(cr, path, t, device, {canvas.width(), canvas.height(), PathUse::Fill});
        set_color(cr, color);
        cairo_set_fill_rule(cr, cairo_rule(rule));
        cairo_fill(cr);
    });
    canvas.recover();
}

void stroke_path(Canvas& canvas, const RasterPath& path, const Affine& transform, Color color,
                 const RasterStroke& stroke, const CoverageMask* mask) {
    if (!visible(color) || !strokable(stroke)) return;
    const Affine t = rasteriser_transform(transform);
    // cairo strokes in user space and needs to invert the matrix for it.
    if (!t.is_invertible()) return;
    const Box device = device_box(path, t);
    const double reach = stroke_reach(stroke, t);
    if (!device.finite() || !std::isfinite(reach) ||
        !device.expanded(reach).intersects(canvas_box(canvas)))
        return;
    through_mask(canvas, mask, device.expanded(reach), [&](cairo_t* cr) {
        emit_path(cr, path, t, device,
                  {canvas.width(), canvas.height(), PathUse::Stroke, reach, stroke.dash.has_value()});
        // The path is already in device space; only the linear part shapes
        // the pen and the dashes.
        const cairo_matrix_t linear{t.a, t.b, t.c, t.d, 0.0, 0.0};
        cairo_set_matrix(cr, &linear);
        set_color(cr, color);
        cairo_set_line_width(cr, stroke.width);
        cairo_set_miter_limit(cr, kMiterLimit);
        cairo_set_line_cap(cr, cairo_cap(stroke.cap));
        cairo_set_line_join(cr, cairo_join(stroke.join));
        if (stroke.dash)
            cairo_set_dash(cr, stroke.dash->data(), static_cast<int>(stroke.dash->size()), 0.0);
        else
            cairo_set_dash(cr, nullptr, 0, 0.0);
        cairo_stroke(cr);
        cairo_set_dash(cr, nullptr, 0, 0.0);
        cairo_identity_matrix(cr);
    });
    canvas.recover();
}

void draw_image(Canvas& canvas, const ArgbImage& image, const Affine& transform,
                const CoverageMask* mask) {
    if (image.width < 1 || image.height < 1 || image.width > kMaxSurfaceSide ||
        image.height > kMaxSurfaceSide)
        return;
    const Affine t = rasteriser_transform(transform);
    if (!t.is_invertible()) return;
    cairo_matrix_t to_image{t.a, t.b, t.c, t.d, t.e, t.f};
    if (cairo_matrix_invert(&to_image) != CAIRO_STATUS_SUCCESS) return;
    if (!std::isfinite(to_image.xx) || !std::isfinite(to_image.yx) ||
        !std::isfinite(to_image.xy) || !std::isfinite(to_image.yy) ||
        !std::isfinite(to_image.x0) || !std::isfinite(to_image.y0))
        return;

    PathBuilder outline;
    const float w = float(image.width), h = float(image.height);
    outline.move_to(0, 0);
    outline.line_to(w, 0);
    outline.line_to(w, h);
    outline.line_to(0, h);
    outline.close();
    const std::optional<RasterPath> rect = outline.finish();
    const Box device = device_box(*rect, t);
    if (!device.finite() || !device.expanded(1.0).intersects(canvas_box(canvas))) return;

    // cairo only reads a source surface; the pixels stay shared and const.
    cairo_surface_t* source = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(image.pixels.data())),
        CAIRO_FORMAT_ARGB32, image.width, image.height, image.width * 4);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(source);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
    // Padding lets the anti-aliased outline pixels take the edge colour
    // instead of fading into transparency twice.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_pattern_set_matrix(pattern, &to_image);
    through_mask(canvas, mask, device.expanded(1.0), [&](cairo_t* cr) {
        emit_path(cr, *rect, t, device, {canvas.width(), canvas.height(), PathUse::Fill});
        cairo_set_source(cr, pattern);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        cairo_fill(cr);
        cairo_set_source_rgba(cr, 0, 0, 0, 0);  // drop the reference to the pattern
    });
    cairo_pattern_destroy(pattern);
    cairo_surface_finish(source);
    cairo_surface_destroy(source);
    canvas.recover();
}

void draw_layer(Canvas& canvas, const Canvas& layer, double opacity) {
    cairo_t* cr = canvas.cr();
    cairo_surface_flush(layer.surface());
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, layer.surface(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint_with_alpha(cr, std::clamp(opacity, 0.0, 1.0));
    cairo_set_source_rgba(cr, 0, 0, 0, 0);
    canvas.recover();
}

void fill_mask(CoverageMask& mask, const RasterPath& path, const Affine& transform,
               FillRule rule) {
    const Affine t = rasteriser_transform(transform);
    const Box device = device_box(path, t);
    if (!device.finite()) return;
    cairo_t* cr = cairo_create(mask.surface());
    emit_path(cr, path, t, device, {mask.width(), mask.height(), PathUse::Fill});
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_set_fill_rule(cr, cairo_rule(rule));
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(mask.surface());
}

void intersect_masks(CoverageMask& inner, const CoverageMask& outer) {
    std::uint8_t* data = inner.data();
    const MaskView out = outer.view();
    const std::ptrdiff_t stride = inner.stride();
    for (int y = 0; y < inner.height(); ++y) {
        std::uint8_t* row = data + y * stride;
        const std::uint8_t* outer_row = out.data + y * out.stride;
        for (int x = 0; x < inner.width(); ++x) {
            const unsigned v = unsigned(outer_row[x]) * row[x] + 128;
            row[x] = static_cast<std::uint8_t>((v + v / 256) / 256);
        }
    }
    cairo_surface_mark_dirty(inner.surface());
}

}  // namespace corvanth::raster
