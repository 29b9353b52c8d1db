// Each glyph's outline goes to a pen that builds the same path the renderer
// builds for scene paths.
#include "glyph_pen.hpp"

#include <hb.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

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

std::optional<RasterPath> glyph_path(hb_font_t* font, const PositionedGlyph& glyph,
                                    const TextNode& node, float scale) {
    GlyphPen pen(glyph.x + static_cast<float>(node.x), glyph.y + static_cast<float>(node.y), scale);
    walk_glyph_outline(font, glyph.glyph_id, pen);
    return pen.finish();
}

// The parts of a stretched glyph overlap at their joints, and filling them
// one after the other would cover each overlap twice (a darker dash along
// every edge there). Stacked along a device axis, they are filled as one
// shape, each part cut at the middle of its overlaps with its neighbours.
// False when the parts are not stacked along x or y of the device (a
// rotated or skewed transform), and nothing is drawn then.
bool draw_assembled(Canvas& canvas, const TextNode& node, const GlyphRun& run, hb_font_t* font,
                    float scale, const Affine& transform, const CoverageMask* mask) {
    const Affine t = rasteriser_transform(transform);
    if (t.b != 0 || t.c != 0 || run.glyphs.size() < 2) return false;
    bool same_x = true, same_y = true;
    for (const PositionedGlyph& g : run.glyphs) {
        same_x = same_x && g.x == run.glyphs.front().x;
        same_y = same_y && g.y == run.glyphs.front().y;
    }
    if (same_x == same_y) return false;
    const bool vertical = same_x;
    std::vector<RasterPath> paths;
    std::vector<std::pair<double, double>> spans;  // each part along the axis, device space
    for (const PositionedGlyph& g : run.glyphs) {
        std::optional<RasterPath> path = glyph_path(font, g, node, scale);
        if (!path) continue;
        const Box box = device_box(*path, t);
        spans.emplace_back(vertical ? box.top : box.left, vertical ? box.bottom : box.right);
        paths.push_back(std::move(*path));
    }
    constexpr double kFar = 1e300;
    std::vector<CutPath> cut(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) cut[i] = {&paths[i], Box::of(-kFar, -kFar, kFar, kFar)};
    for (std::size_t i = 0; i + 1 < paths.size(); ++i) {
        const auto [a0, a1] = spans[i];
        const auto [b0, b1] = spans[i + 1];
        const double at = (std::max(a0, b0) + std::min(a1, b1)) / 2;
        // The part nearer the device origin keeps what lies before the cut.
        const bool first_before = a0 + a1 < b0 + b1;
        Box& before = first_before ? cut[i].cut : cut[i + 1].cut;
        Box& after = first_before ? cut[i + 1].cut : cut[i].cut;
        (vertical ? before.bottom : before.right) = at;
        (vertical ? after.top : after.left) = at;
    }
    fill_cut_paths(canvas, cut, transform, node.color, mask);
    return true;
}

}  // namespace

void draw_text(Canvas& canvas, const TextNode& node, const Affine& transform,
               const CoverageMask* mask) {
    for (const GlyphRun& run : node.runs) {
        if (run.glyphs.empty()) continue;
        HbPtr<hb_font_t> font = open_font(run.font);
        const unsigned upem = hb_face_get_upem(hb_font_get_face(font.get()));
        const float scale = run.size / static_cast<float>(upem == 0 ? 1000 : upem);
        if (run.assembled && draw_assembled(canvas, node, run, font.get(), scale, transform, mask))
            continue;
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
