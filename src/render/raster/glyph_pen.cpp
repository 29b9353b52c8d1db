// HarfBuzz hands each outline to a pen of callbacks; the pen scales font
// units to the run's size (points as pixels per em), flips y and adds the
// glyph origin, building the same path the renderer builds for scene paths.
#include "glyph_pen.hpp"

#include <hb.h>

#include <memory>
#include <stdexcept>

#include "draw_ops.hpp"
#include "raster_path.hpp"

namespace corvanth::raster {

namespace {

struct GlyphPen {
    PathBuilder builder;
    float origin_x = 0, origin_y = 0;
    float scale = 1;      // points per font unit
    bool failed = false;  // an allocation failed inside a callback

    float x(float px) const { return origin_x + px * scale; }
    float y(float py) const { return origin_y - py * scale; }
};

// Callbacks must not let an exception cross into HarfBuzz.
template <typename Step>
void guarded_step(void* data, Step&& step) {
    auto* pen = static_cast<GlyphPen*>(data);
    if (pen->failed) return;
    try {
        step(*pen);
    } catch (...) {
        pen->failed = true;
    }
}

void pen_move_to(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float x, float y, void*) {
    guarded_step(data, [&](GlyphPen& p) { p.builder.move_to(p.x(x), p.y(y)); });
}

void pen_line_to(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float x, float y, void*) {
    guarded_step(data, [&](GlyphPen& p) { p.builder.line_to(p.x(x), p.y(y)); });
}

void pen_quadratic_to(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float cx, float cy,
                      float x, float y, void*) {
    guarded_step(data,
                 [&](GlyphPen& p) { p.builder.quad_to(p.x(cx), p.y(cy), p.x(x), p.y(y)); });
}

void pen_cubic_to(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float c1x, float c1y,
                  float c2x, float c2y, float x, float y, void*) {
    guarded_step(data, [&](GlyphPen& p) {
        p.builder.cubic_to(p.x(c1x), p.y(c1y), p.x(c2x), p.y(c2y), p.x(x), p.y(y));
    });
}

void pen_close_path(hb_draw_funcs_t*, void* data, hb_draw_state_t*, void*) {
    guarded_step(data, [&](GlyphPen& p) { p.builder.close(); });
}

// Built once and made immutable, so every thread may use it.
hb_draw_funcs_t* pen_funcs() {
    static hb_draw_funcs_t* const funcs = [] {
        hb_draw_funcs_t* f = hb_draw_funcs_create();
        hb_draw_funcs_set_move_to_func(f, pen_move_to, nullptr, nullptr);
        hb_draw_funcs_set_line_to_func(f, pen_line_to, nullptr, nullptr);
        hb_draw_funcs_set_quadratic_to_func(f, pen_quadratic_to, nullptr, nullptr);
        hb_draw_funcs_set_cubic_to_func(f, pen_cubic_to, nullptr, nullptr);
        hb_draw_funcs_set_close_path_func(f, pen_close_path, nullptr, nullptr);
        hb_draw_funcs_make_immutable(f);
        return f;
    }();
    return funcs;
}

struct HbDeleter {
    void operator()(hb_blob_t* p) const { hb_blob_destroy(p); }
    void operator()(hb_face_t* p) const { hb_face_destroy(p); }
    void operator()(hb_font_t* p) const { hb_font_destroy(p); }
};
template <typename T>
using HbPtr = std::unique_ptr<T, HbDeleter>;

// The font at its default scale (one unit per font unit) and default
// variation location; HarfBuzz's own outlines are never hinted.
HbPtr<hb_font_t> open_font(const FontData& font) {
    if (!font.data || font.data->empty() || font.data->size() > 0xFFFFFFFFu)
        throw std::runtime_error("a text run carries no font bytes");
    HbPtr<hb_blob_t> blob(hb_blob_create(reinterpret_cast<const char*>(font.data->data()),
                                         static_cast<unsigned>(font.data->size()),
                                         HB_MEMORY_MODE_READONLY, nullptr, nullptr));
    HbPtr<hb_face_t> face(hb_face_create(blob.get(), font.index));
    if (hb_face_get_glyph_count(face.get()) == 0)
        throw std::runtime_error("the font of a text run does not open");
    return HbPtr<hb_font_t>(hb_font_create(face.get()));
}

}  // namespace

void draw_text(Canvas& canvas, const TextNode& node, const Affine& transform,
               const CoverageMask* mask) {
    for (const GlyphRun& run : node.runs) {
        if (run.glyphs.empty()) continue;
        HbPtr<hb_font_t> font = open_font(run.font);
        const unsigned upem = hb_face_get_upem(hb_font_get_face(font.get()));
        const float scale = run.size / static_cast<float>(upem == 0 ? 1000 : upem);
        for (const PositionedGlyph& glyph : run.glyphs) {
            GlyphPen pen;
            pen.origin_x = glyph.x + static_cast<float>(node.x);
            pen.origin_y = glyph.y + static_cast<float>(node.y);
            pen.scale = scale;
            hb_font_get_glyph_shape(font.get(), glyph.glyph_id, pen_funcs(), &pen);
            if (pen.failed) throw std::bad_alloc();
            const std::optional<RasterPath> path = pen.builder.finish();
            if (path) fill_path(canvas, *path, transform, node.color, FillRule::NonZero, mask);
        }
    }
}

}  // namespace corvanth::raster
