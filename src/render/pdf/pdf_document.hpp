// The PDF document writer: one page whose user space has its origin at the
// top-left with y pointing down, a drawing surface with a stack of
// transforms, clips and opacity groups, fills and strokes, glyph runs in
// embedded subset fonts, images with alpha, reusable forms, an optional
// structure tree and metadata. finish() serialises everything.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bytes.hpp"
#include "color.hpp"
#include "path.hpp"
#include "pdf_font.hpp"
#include "pdf_glyph_text.hpp"
#include "pdf_objects.hpp"
#include "result.hpp"
#include "scene.hpp"

namespace corvanth::pdf {

struct FillStyle {
    Color color;
    FillRule rule = FillRule::NonZero;
};

struct StrokeStyle {
    Color color;
    float width = 1.0f;
    LineCap cap = LineCap::Butt;
    LineJoin join = LineJoin::Miter;
    std::vector<float> dash;  // empty: solid
};

// A 2D affine matrix (a, b, c, d, e, f) in the scene's meaning.
struct Matrix {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    Matrix then_inner(const Matrix& m) const {
        return {a * m.a + c * m.b, b * m.a + d * m.b, a * m.c + c * m.d,
                b * m.c + d * m.d, a * m.e + c * m.f + e, b * m.e + d * m.f + f};
    }
};

struct Bounds {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

class Document {
public:
    // A page of width x height points (finite and above 0); a side is kept
    // within kSmallestPageSide and kLargestPageSide (content beyond the
    // largest is dropped).
    Document(float width, float height);
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // ---- the drawing surface; every push is matched by one pop ----
    void push_transform(const float m[6]);
    void push_clip(const PathData& path, FillRule rule);  // the path must be drawable
    // What follows, up to the matching pop, is one transparency group drawn
    // with this constant opacity (in [0, 1]).
    void push_opacity(float opacity);
    void pop();

    // Draws a drawable path with whichever of fill and stroke is given
    // (fill below stroke); nothing when neither is.
    void draw_path(const PathData& path, const std::optional<FillStyle>& fill,
                   const std::optional<StrokeStyle>& stroke);

    // A font handle, or nullopt when the bytes hold no usable face. One font
    // per distinct buffer and face index: callers keep the cache.
    std::optional<std::uint32_t> add_font(const FontData& font);

    // Content up to end_replacement_text() extracts as `text` (an ActualText
    // span); glyph runs inside write no span of their own.
    void begin_replacement_text(std::string_view text);
    void end_replacement_text();

    // Glyphs from (x, y) in the font at `size` points, filled with `color`.
    // Each glyph extracts as its own piece of `text` through the font's
    // Unicode map; where the glyphs cannot give the run's text (right to
    // left, clusters, .notdef, a glyph that stands for other text elsewhere
    // in a font whose codes are its glyph ids), the run extracts as `text`.
    void draw_glyphs(float x, float y, std::uint32_t font, float size, std::string_view text,
                     std::span<const GlyphPlacement> glyphs, Color color);

    // An image of 8-bit RGBA pixels (straight alpha), drawn later with draw_image.
    std::uint32_t add_image(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height);
    // The image over (0, 0)-(width, height) of the current user space, its
    // first row at the top.
    void draw_image(std::uint32_t image, float width, float height);

    // Content drawn between begin_form and end_form is recorded into a form
    // object (clipped to `bbox` in its own space) that draw_form places
    // under the current transform.
    void begin_form(const Bounds& bbox);
    std::uint32_t end_form();
    void draw_form(std::uint32_t form);

    // Tagged documents: the page content becomes one marked-content
    // sequence, the only content of one Figure element with this alternate text.
    void set_figure(std::string_view alt_text);
    // Title (when given), producer and language.
    void set_metadata(const std::optional<std::string>& title, std::string_view producer,
                      std::string_view language);

    Result<Bytes> finish();

private:
    struct State;
    struct Canvas;
    enum class Pushed : unsigned char { Save, Opacity };

    Canvas& canvas();
    State& state();
    void save();
    void restore();
    void set_alpha(float fill, float stroke);
    void set_fill_color(Color color);
    void set_stroke(const StrokeStyle& stroke);
    std::uint32_t ext_gstate(float fill, float stroke);
    std::uint32_t write_form(Canvas& form, bool transparency_group);

    float width_, height_;
    ObjectTable objects_;
    std::uint32_t catalog_, pages_, page_, resources_;
    std::vector<Canvas> canvases_;  // the page first, then forms being recorded
    std::vector<Pushed> pushed_;
    std::vector<std::pair<float, float>> gstates_;  // (fill, stroke) alpha of each /G{n}
    std::vector<EmbeddedFont> fonts_;
    std::vector<std::uint32_t> font_numbers_;
    std::vector<std::uint32_t> images_;  // object numbers of /I{n}
    std::vector<std::uint32_t> forms_;   // object numbers of /X{n}
    std::vector<std::uint16_t> codes_;   // of the run being drawn
    std::optional<std::string> figure_alt_;
    bool in_replacement_ = false;
    bool has_metadata_ = false;
    std::optional<std::string> title_;
    std::string producer_, language_;
};

}  // namespace corvanth::pdf
