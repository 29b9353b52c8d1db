/*
 * Opens a run's font bytes as a HarfBuzz font and turns one glyph's outline into a rasteriser
 * path. glyph_path walks the outline into a GlyphPen, which scales each point from font units,
 * flips y and adds the origin before handing it to a path builder. A GlyphFont has to be made
 * before glyph_path can use it, and glyph_path yields no path when the builder produces none.
 */
#include "glyph_source.hpp"

#include <stdexcept>

#include "glyph_outline.hpp"

namespace corvanth::raster {

namespace {

// Scales font units to points, flips y and adds the glyph origin, in 32-bit
// floats as every glyph has always been placed.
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
    // With scale 0.012 and origin (10, 20), the point (500, 700) becomes (16, 11.6).
    float mx(float px) const { return origin_x_ + px * scale_; }
    float my(float py) const { return origin_y_ - py * scale_; }

    PathBuilder builder_;
    float origin_x_, origin_y_, scale_;
};

struct BlobDeleter {
    void operator()(hb_blob_t* p) const { hb_blob_destroy(p); }
};
struct FaceDeleter {
    void operator()(hb_face_t* p) const { hb_face_destroy(p); }
};

}  // namespace

GlyphFont::GlyphFont(const FontData& font) {
    // The 32-bit size bound keeps the cast to unsigned for hb_blob_create exact.
    if (!font.data || font.data->empty() || font.data->size() > 0xFFFFFFFFu)
        throw std::runtime_error("a text run carries no font bytes");
    // The font keeps its own references to the face and the blob.
    std::unique_ptr<hb_blob_t, BlobDeleter> blob(
        hb_blob_create(reinterpret_cast<const char*>(font.data->data()),
                       static_cast<unsigned>(font.data->size()), HB_MEMORY_MODE_READONLY, nullptr,
                       nullptr));
    std::unique_ptr<hb_face_t, FaceDeleter> face(hb_face_create(blob.get(), font.index));
    // HarfBuzz yields an empty face rather than null for bytes it cannot parse, so a glyph count
    // of zero is the failure test.
    if (hb_face_get_glyph_count(face.get()) == 0)
        throw std::runtime_error("the font of a text run does not open");
    const unsigned upem = hb_face_get_upem(face.get());
    // A zero units-per-em falls back to 1000, so scale() never divides by zero.
    units_per_em_ = static_cast<float>(upem == 0 ? 1000 : upem);
    font_.reset(hb_font_create(face.get()));
}

std::optional<RasterPath> glyph_path(const GlyphFont& font, std::uint16_t glyph, float scale,
                                     float origin_x, float origin_y) {
    // One pen per glyph, so every glyph's path starts from an empty builder.
    GlyphPen pen(origin_x, origin_y, scale);
    walk_glyph_outline(font.get(), glyph, pen);
    return pen.finish();
}

}  // namespace corvanth::raster
