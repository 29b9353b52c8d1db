// Each glyph's outline goes to a pen that builds the same path the renderer
// builds for scene paths.
#include "glyph_pen.hpp"

#include <hb.h>

#include <memory>
#include <optional>
#include <stdexcept>

#include "draw_ops.hpp"
#include "glyph_outline.hpp"
#include "raster_path.hpp"

namespace corvanth::raster {

namespace {

// Scales font units to the run's size (points as pixels per em), flips y
// and adds the glyph origin.
class GlyphPen final : public OutlineSink {
public:
    GlyphPen(float origin_x, float origin_y, float scale)
        : origin_x_(origin_x), origin_y_(origin_y), scale_(scale) {}

    void move_to(float x, float y) override { builder_.move_to(mx(x), my(y)); }
    void line_to(float x, float y) override { builder_.line_to(mx(x), my(y)); }
    void quad_to(float cx, float cy, float x, float y) override {
        builder_.quad_to(mx(cx), my(cy), mx(x), my(y));
    }
    void cubic_to(float c1x, float c1y, float c2x, float c2y, float x, float y) override {
        builder_.cubic_to(mx(c1x), my(c1y), mx(c2x), my(c2y), mx(x), my(y));
    }
    void close() override { builder_.close(); }

    std::optional<RasterPath> finish() { return builder_.finish(); }

private:
    float mx(float px) const { return origin_x_ + px * scale_; }
    float my(float py) const { return origin_y_ - py * scale_; }

    PathBuilder builder_;
    float origin_x_, origin_y_, scale_;  // scale: points per font unit
};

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
            GlyphPen pen(glyph.x + static_cast<float>(node.x),
                         glyph.y + static_cast<float>(node.y), scale);
            walk_glyph_outline(font.get(), glyph.glyph_id, pen);
            const std::optional<RasterPath> path = pen.finish();
            if (path) fill_path(canvas, *path, transform, node.color, FillRule::NonZero, mask);
        }
    }
}

}  // namespace corvanth::raster
