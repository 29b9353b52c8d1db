/*
 * Builds a one-page PDF in memory: drawing calls append operators to the innermost of a stack of
 * canvases, whose bottom is the page and whose upper entries are forms or transparency groups
 * being recorded. Each canvas keeps a stack of State copies that mirrors q and Q, so colour,
 * stroke and alpha operators are written only when they change. Every push records in pushed_
 * whether pop must write Q or close a transparency group, and finish requires both stacks to be
 * back to the page alone. Fonts, images, forms and alpha states are named by their vector index in
 * one shared resources dictionary, which finish writes along with the fonts, the page, the page
 * tree, the catalog and, when asked, a structure tree and an info dictionary.
 */
#include "pdf_document.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "pdf_number.hpp"
#include "pdf_path.hpp"
#include "pdf_string.hpp"
#include "stroke_rules.hpp"

namespace corvanth::pdf {

// What the content stream has set so far, so that each operator is written
// only when its value changes. A form inherits the state of wherever it is
// drawn, so a form's state starts unknown and everything is written once.
struct Document::State {
    // Composed by push_transform in this canvas; push_opacity copies it into the new group and
    // inverts it to find the page in the group's user space.
    Matrix ctm;  // user space to the page's top-left, y-down space
    bool known = false;
    // Colours are held with alpha forced to 255; their alpha goes through fill_alpha and
    // stroke_alpha instead.
    Color fill{0, 0, 0, 255}, stroke{0, 0, 0, 255};
    float width = 1.0f;
    LineCap cap = LineCap::Butt;
    LineJoin join = LineJoin::Miter;
    float miter = 10.0f;  // the initial miter limit of a PDF graphics state
    std::vector<float> dash;
    float fill_alpha = 1.0f, stroke_alpha = 1.0f;
    // A false flag means the matching field says nothing about the stream, so the next setter
    // writes its operator unconditionally; save copies the flags along with the values.
    bool fill_known = false, stroke_known = false, width_known = false, cap_known = false,
         join_known = false, miter_known = false, dash_known = false, alpha_known = false;

    // Only the page canvas calls this: the defaults above match a PDF page's initial graphics
    // state, so nothing needs writing until a value differs.
    void all_known() {
        fill_known = stroke_known = width_known = cap_known = join_known = miter_known =
            dash_known = alpha_known = true;
    }
};

// One content stream being recorded: the page itself, a form or a transparency group. states grows
// with every q and shrinks with every Q; bbox becomes the form's /BBox.
struct Document::Canvas {
    std::string content;
    std::vector<State> states;
    Bounds bbox;
    float opacity = 1.0f;  // of a transparency group
};

namespace {

// Writes the three channels as reals from 0 to 1, alpha left out; 255 gives 1 and 51 gives 0.2.
void append_color(std::string& out, Color color) {
    append_real(out, color.r / 255.0f);
    out += ' ';
    append_real(out, color.g / 255.0f);
    out += ' ';
    append_real(out, color.b / 255.0f);
}

// Writes a PDF rectangle array [x0 y0 x1 y1], used for each /BBox and the /MediaBox.
void append_bounds(std::string& out, const Bounds& b) {
    out += '[';
    append_real(out, b.x0);
    out += ' ';
    append_real(out, b.y0);
    out += ' ';
    append_real(out, b.x1);
    out += ' ';
    append_real(out, b.y1);
    out += ']';
}

// The most glyphs one text array holds: readers limit arrays (pypdf
// refuses long ones; the classic limit is 8,191 entries), and each glyph
// may add an adjustment entry.
constexpr std::size_t kLongestTextArray = 1000;

// Four uppercase hex digits, most significant first, for one two-byte code inside a hex string:
// 0x01A3 gives 01A3.
void append_hex_code(std::string& out, std::uint16_t g) {
    constexpr char kHex[] = "0123456789ABCDEF";
    out += kHex[g >> 12];
    out += kHex[(g >> 8) & 15];
    out += kHex[(g >> 4) & 15];
    out += kHex[g & 15];
}

// NaN becomes 0 and magnitudes are capped at 1e30, so the cast never yields infinity, which a PDF
// cannot hold.
float clamp_to_float(double v) {
    constexpr double kLimit = 1e30;
    if (std::isnan(v)) return 0.0f;
    return static_cast<float>(std::clamp(v, -kLimit, kLimit));
}

// The page rectangle seen from a user space with this matrix: the box a
// transparency group needs to hold everything that can show on the page.
Bounds page_in_user_space(const Matrix& m, float width, float height) {
    // A singular or non-finite matrix has no inverse, and the default Bounds is returned.
    const double det = m.a * m.d - m.b * m.c;
    if (!std::isfinite(det) || det == 0.0) return {};
    // Inverse of the affine matrix: with a = d = 2 and e = 10, ia = id = 0.5 and ie = -5, so the
    // page corner (100, 0) maps to x = 45.
    const double ia = m.d / det, ib = -m.b / det, ic = -m.c / det, id = m.a / det;
    const double ie = -(ia * m.e + ic * m.f), iff = -(ib * m.e + id * m.f);
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    // All four corners are mapped because under rotation or skew any of them may be the extreme in
    // x or y.
    const double corners[4][2] = {{0, 0}, {width, 0}, {0, height}, {width, height}};
    for (const auto& p : corners) {
        const double x = ia * p[0] + ic * p[1] + ie, y = ib * p[0] + id * p[1] + iff;
        x0 = std::min(x0, x), x1 = std::max(x1, x);
        y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
    // The sum is non-finite when any one of the four extremes is.
    if (!std::isfinite(x0 + x1 + y0 + y1)) return {};
    // Widened by a hair so that rounding to 32 bits never cuts page content.
    const double pad_x = (x1 - x0) * 1e-3 + 1e-3, pad_y = (y1 - y0) * 1e-3 + 1e-3;
    // A span 100 wide gets a pad of 0.101 on each side.
    return {clamp_to_float(x0 - pad_x), clamp_to_float(y0 - pad_y), clamp_to_float(x1 + pad_x),
            clamp_to_float(y1 + pad_y)};
}

}  // namespace

// Page sides are clamped into the allowed range. The catalog, page tree, page and shared resources
// numbers are reserved first so forms and the page can refer to them before finish fills them with
// put.
Document::Document(float width, float height)
    : width_(std::clamp(width, kSmallestPageSide, kLargestPageSide)),
      height_(std::clamp(height, kSmallestPageSide, kLargestPageSide)) {
    catalog_ = objects_.reserve();
    pages_ = objects_.reserve();
    page_ = objects_.reserve();
    resources_ = objects_.reserve();
    Canvas page;
    page.states.emplace_back();
    page.states.back().all_known();
    page.bbox = {0, 0, width_, height_};
    canvases_.push_back(std::move(page));
}

Document::~Document() = default;

// The innermost canvas, where every drawing call appends; state() is the top of its state stack.
Document::Canvas& Document::canvas() { return canvases_.back(); }
Document::State& Document::state() { return canvases_.back().states.back(); }

// q paired with a copy of the current state, so after the matching Q the tracked values are again
// those in force before.
void Document::save() {
    Canvas& c = canvas();
    c.content += "q\n";
    c.states.push_back(c.states.back());
}

void Document::restore() {
    Canvas& c = canvas();
    c.content += "Q\n";
    c.states.pop_back();
}

// Concatenates m onto the current matrix inside a q and mirrors it in the tracked ctm; pop writes
// the Q that undoes both.
void Document::push_transform(const float m[6]) {
    save();
    std::string& out = canvas().content;
    for (int k = 0; k < 6; ++k) {
        append_real(out, m[k]);
        out += ' ';
    }
    out += "cm\n";
    State& s = state();
    s.ctm = s.ctm.then_inner({m[0], m[1], m[2], m[3], m[4], m[5]});
    pushed_.push_back(Pushed::Save);
}

// W n sets the path as the clip without painting it, W* n by even-odd; the clip lasts until pop
// writes the Q.
void Document::push_clip(const PathData& path, FillRule rule) {
    save();
    std::string& out = canvas().content;
    append_path(out, path);
    out += rule == FillRule::EvenOdd ? "W* n\n" : "W n\n";
    pushed_.push_back(Pushed::Save);
}

// Writes nothing yet: later drawing goes to a new canvas that pop turns into a transparency-group
// form. The group is painted where the current matrix holds, so it inherits that ctm, and its box
// is the page seen from that space.
void Document::push_opacity(float opacity) {
    const Matrix ctm = state().ctm;
    Canvas group;
    group.states.emplace_back();
    group.states.back().ctm = ctm;
    // A transparency group starts with the initial alpha constants (PDF
    // resets them when the group is painted).
    group.states.back().alpha_known = true;
    group.bbox = page_in_user_space(ctm, width_, height_);
    group.opacity = opacity;
    canvases_.push_back(std::move(group));
    pushed_.push_back(Pushed::Opacity);
}

// Undoes the latest push and throws logic_error when nothing is pushed. For a group, its canvas is
// written as a form and popped, then the parent paints it inside q and Q with both alpha constants
// at the group's opacity, so that alpha does not leak into the parent's tracked state.
void Document::pop() {
    if (pushed_.empty()) throw std::logic_error("PDF surface: pop without push");
    const Pushed kind = pushed_.back();
    pushed_.pop_back();
    if (kind == Pushed::Save) {
        restore();
        return;
    }
    // Read before the pop, after which canvas() is the parent.
    const float opacity = canvas().opacity;
    const std::uint32_t number = write_form(canvas(), true);
    canvases_.pop_back();
    forms_.push_back(number);
    save();
    set_alpha(opacity, opacity);
    std::string& out = canvas().content;
    out += "/X";
    // forms_.size() - 1 is the index of the form just added, its /X name in the resources.
    append_uint(out, forms_.size() - 1);
    out += " Do\n";
    restore();
}

std::uint32_t Document::ext_gstate(float fill, float stroke) {
    for (std::size_t i = 0; i < gstates_.size(); ++i)
        if (gstates_[i].first == fill && gstates_[i].second == stroke)
            return static_cast<std::uint32_t>(i);
    gstates_.emplace_back(fill, stroke);
    return static_cast<std::uint32_t>(gstates_.size() - 1);
}

// Writes gs only when the alphas are unknown or differ from those in force.
void Document::set_alpha(float fill, float stroke) {
    State& s = state();
    if (s.alpha_known && s.fill_alpha == fill && s.stroke_alpha == stroke) return;
    std::string& out = canvas().content;
    out += "/G";
    append_uint(out, ext_gstate(fill, stroke));
    out += " gs\n";
    s.alpha_known = true;
    s.fill_alpha = fill;
    s.stroke_alpha = stroke;
}

// Alpha is dropped here; it is set through set_alpha.
void Document::set_fill_color(Color color) {
    State& s = state();
    color.a = 255;
    if (s.fill_known && s.fill == color) return;
    std::string& out = canvas().content;
    append_color(out, color);
    out += " rg\n";
    s.fill_known = true;
    s.fill = color;
}

// Writes each stroke parameter only where it is unknown or changed. The miter limit is always
// kMiterLimit, not taken from the style; an empty dash list writes [] 0 d, a solid line.
void Document::set_stroke(const StrokeStyle& stroke) {
    State& s = state();
    std::string& out = canvas().content;
    Color color = stroke.color;
    color.a = 255;
    if (!s.stroke_known || s.stroke != color) {
        append_color(out, color);
        out += " RG\n";
        s.stroke_known = true;
        s.stroke = color;
    }
    if (!s.width_known || s.width != stroke.width) {
        append_real(out, stroke.width);
        out += " w\n";
        s.width_known = true;
        s.width = stroke.width;
    }
    if (!s.cap_known || s.cap != stroke.cap) {
        append_uint(out, static_cast<unsigned>(stroke.cap));  // butt 0, round 1, square 2
        out += " J\n";
        s.cap_known = true;
        s.cap = stroke.cap;
    }
    if (!s.join_known || s.join != stroke.join) {
        append_uint(out, static_cast<unsigned>(stroke.join));  // miter 0, round 1, bevel 2
        out += " j\n";
        s.join_known = true;
        s.join = stroke.join;
    }
    if (!s.miter_known || s.miter != kMiterLimit) {
        append_real(out, kMiterLimit);
        out += " M\n";
        s.miter_known = true;
        s.miter = kMiterLimit;
    }
    if (!s.dash_known || s.dash != stroke.dash) {
        out += '[';
        for (std::size_t i = 0; i < stroke.dash.size(); ++i) {
            if (i > 0) out += ' ';
            append_real(out, stroke.dash[i]);
        }
        out += "] 0 d\n";
        s.dash_known = true;
        s.dash = stroke.dash;
    }
}

void Document::draw_path(const PathData& path, const std::optional<FillStyle>& fill,
                         const std::optional<StrokeStyle>& stroke) {
    // With neither fill nor stroke nothing is painted and no operator is written.
    if (!fill && !stroke) return;
    if (fill) set_fill_color(fill->color);
    if (stroke) set_stroke(*stroke);
    const State& s = state();
    // The side not painted keeps the alpha in force (1 when unknown), so set_alpha can skip the
    // gs; a stroke-only path of alpha 128 under fill alpha 0.5 asks for (0.5, 128/255).
    const float keep_fill = s.alpha_known ? s.fill_alpha : 1.0f;
    const float keep_stroke = s.alpha_known ? s.stroke_alpha : 1.0f;
    set_alpha(fill ? fill->color.a / 255.0f : keep_fill,
              stroke ? stroke->color.a / 255.0f : keep_stroke);
    std::string& out = canvas().content;
    append_path(out, path);
    // B and f fill by the nonzero rule, B* and f* by even-odd; S only strokes, so the rule does
    // not matter there.
    const bool even_odd = fill && fill->rule == FillRule::EvenOdd;
    if (fill && stroke) {
        out += even_odd ? "B*\n" : "B\n";
    } else if (fill) {
        out += even_odd ? "f*\n" : "f\n";
    } else {
        out += "S\n";
    }
}

// The font is opened and its object number reserved now, but it is written only in finish, once
// every glyph drawn with it is known. The index names it /F<index>; fonts are not deduplicated
// here, and nullopt means EmbeddedFont::open refused the data.
std::optional<std::uint32_t> Document::add_font(const FontData& font) {
    std::optional<EmbeddedFont> embedded = EmbeddedFont::open(font);
    if (!embedded) return std::nullopt;
    fonts_.push_back(std::move(*embedded));
    font_numbers_.push_back(objects_.reserve());
    return static_cast<std::uint32_t>(fonts_.size() - 1);
}

void Document::draw_glyphs(float x, float y, std::uint32_t font, float size,
                           std::string_view text, std::span<const GlyphPlacement> glyphs,
                           Color color) {
    if (glyphs.empty()) return;
    // at throws for a handle add_font never returned.
    EmbeddedFont& embedded = fonts_.at(font);

    // Each glyph is shown with a code whose Unicode map entry is its own
    // text; where the glyphs cannot give the run's text, the run carries it
    // as replacement text.
    const GlyphTexts texts = glyph_texts(
        text, glyphs, [&](char32_t c) { return embedded.nominal_glyph(c); });
    bool mapped = !texts.needs_replacement;
    codes_.clear();
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        // A glyph without a code is written with its glyph id as the code and marks the run
        // unmapped.
        const std::optional<std::uint16_t> code =
            embedded.use_glyph(glyphs[i].glyph, texts.texts[i]);
        if (!code) mapped = false;
        codes_.push_back(code.value_or(glyphs[i].glyph));
    }

    // Inside begin_replacement_text no span of its own is opened, since spans may not nest.
    if (in_replacement_) mapped = true;  // the enclosing span gives the text
    set_fill_color(color);
    // Only the fill alpha follows the text colour; the stroke alpha stays as it was.
    set_alpha(color.a / 255.0f, state().alpha_known ? state().stroke_alpha : 1.0f);
    std::string& out = canvas().content;
    if (!mapped) {
        out += "/Span <</ActualText <FEFF";
        append_utf16_hex(out, text);
        out += ">>> BDC\n";
    }
    out += "BT\n/F";
    append_uint(out, font);
    out += ' ';
    append_real(out, size);
    out += " Tf\n";

    double pen = 0.0;
    std::size_t i = 0;
    while (i < glyphs.size()) {
        // One segment per baseline, and per kLongestTextArray glyphs: a
        // text matrix, then one TJ whose adjustments carry every glyph from
        // where the previous glyph's width leaves it to its own position.
        const double baseline = glyphs[i].y_offset;
        const double start = pen + glyphs[i].x_offset;
        // The text matrix flips y back so glyphs stand upright in the y-down user space, with its
        // origin at the segment's first glyph.
        out += "1 0 0 -1 ";
        append_real(out, static_cast<float>(x + start * size));
        out += ' ';
        append_real(out, static_cast<float>(y - baseline * size));
        out += " Tm\n[<";
        double at = start;  // where the text position stands, in ems
        bool first = true;
        const std::size_t segment_end = std::min(glyphs.size(), i + kLongestTextArray);
        // A glyph on another baseline ends the segment and starts a new Tm; pen carries on across
        // segments.
        while (i < segment_end && glyphs[i].y_offset == baseline) {
            const GlyphPlacement& g = glyphs[i];
            const double wanted = pen + g.x_offset;
            if (!first) {
                // Thousandths of an em, kept to a thousandth of that.
                const double adjust = std::round((at - wanted) * 1e6) / 1e3;
                if (adjust != 0.0) {
                    out += '>';
                    append_real(out, static_cast<float>(adjust));
                    out += '<';
                }
            }
            append_hex_code(out, codes_[i]);
            // width is in thousandths of an em, so this is where the reader leaves the text
            // position after this glyph.
            at = wanted + embedded.width(g.glyph) / 1000.0;
            pen += g.x_advance;
            first = false;
            ++i;
        }
        out += ">] TJ\n";
    }
    out += "ET\n";
    if (!mapped) out += "EMC\n";
}

// Wraps the following glyph runs in one span whose ActualText is text, as UTF-16BE hex after the
// FEFF mark; throws if a span is already open.
void Document::begin_replacement_text(std::string_view text) {
    if (in_replacement_) throw std::logic_error("PDF surface: replacement text spans do not nest");
    std::string& out = canvas().content;
    out += "/Span <</ActualText <FEFF";
    append_utf16_hex(out, text);
    out += ">>> BDC\n";
    in_replacement_ = true;
}

// Closes the span without checking that one is open.
void Document::end_replacement_text() {
    canvas().content += "EMC\n";
    in_replacement_ = false;
}

// Splits the width × height × 4 RGBA bytes into an RGB plane and an alpha plane. The alpha plane
// is written as a DeviceGray /SMask only when some pixel is below 255; the returned index names
// the image /I<index>.
std::uint32_t Document::add_image(const std::uint8_t* rgba, std::uint32_t width,
                                  std::uint32_t height) {
    const std::size_t count = std::size_t(width) * height;
    Bytes rgb(count * 3);
    Bytes alpha(count);
    bool opaque = true;
    for (std::size_t i = 0; i < count; ++i) {
        rgb[3 * i] = rgba[4 * i];
        rgb[3 * i + 1] = rgba[4 * i + 1];
        rgb[3 * i + 2] = rgba[4 * i + 2];
        alpha[i] = rgba[4 * i + 3];
        opaque = opaque && alpha[i] == 255;
    }
    std::string size = " /Width ";
    append_uint(size, width);
    size += " /Height ";
    append_uint(size, height);
    size += " /BitsPerComponent 8";
    std::string entries = "/Type /XObject /Subtype /Image";
    entries += size;
    entries += " /ColorSpace /DeviceRGB";
    if (!opaque) {
        const std::uint32_t mask = objects_.add_stream(
            "/Type /XObject /Subtype /Image" + size + " /ColorSpace /DeviceGray", alpha.data(),
            alpha.size());
        entries += " /SMask ";
        append_ref(entries, mask);
    }
    // The alpha plane is not used again once its stream exists, so it is emptied before the colour
    // stream is added.
    alpha = Bytes();
    images_.push_back(objects_.add_stream(entries, rgb.data(), rgb.size()));
    return static_cast<std::uint32_t>(images_.size() - 1);
}

void Document::draw_image(std::uint32_t image, float width, float height) {
    // Images are painted with the fill alpha: the image's own alpha only.
    set_alpha(1.0f, state().alpha_known ? state().stroke_alpha : 1.0f);
    save();
    std::string& out = canvas().content;
    // The matrix maps the unit image square onto width × height with v flipped, so the image's
    // first row lands at y = 0, the top in this y-down space; q and Q keep it local.
    append_real(out, width);
    out += " 0 0 ";
    append_real(out, -height);
    out += " 0 ";
    append_real(out, height);
    out += " cm\n/I";
    append_uint(out, image);
    out += " Do\n";
    restore();
}

// Starts recording a form in its own canvas; drawing calls go there until end_form.
void Document::begin_form(const Bounds& bbox) {
    Canvas form;
    form.states.emplace_back();
    form.bbox = bbox;
    canvases_.push_back(std::move(form));
}

// Throws when only the page canvas is open. Forms and transparency groups share forms_, so the
// returned index is the form's /X name.
std::uint32_t Document::end_form() {
    if (canvases_.size() < 2) throw std::logic_error("PDF surface: no form is being recorded");
    const std::uint32_t number = write_form(canvas(), false);
    canvases_.pop_back();
    forms_.push_back(number);
    return static_cast<std::uint32_t>(forms_.size() - 1);
}

// Paints the form in the current canvas at whatever matrix is in force; the tracked state is left
// unchanged, as Do restores it.
void Document::draw_form(std::uint32_t form) {
    std::string& out = canvas().content;
    out += "/X";
    append_uint(out, form);
    out += " Do\n";
}

// Every form, like the page, points at the one shared resources dictionary, so any /F, /I, /X or
// /G name resolves inside it. The content is released once its stream is added.
std::uint32_t Document::write_form(Canvas& form, bool transparency_group) {
    std::string entries = "/Type /XObject /Subtype /Form /BBox ";
    append_bounds(entries, form.bbox);
    entries += " /Resources ";
    append_ref(entries, resources_);
    if (transparency_group) entries += " /Group <</S /Transparency>>";
    const std::uint32_t number = objects_.add_stream(
        entries, reinterpret_cast<const std::uint8_t*>(form.content.data()), form.content.size());
    form.content = std::string();
    return number;
}

void Document::set_figure(std::string_view alt_text) { figure_alt_ = std::string(alt_text); }

void Document::set_metadata(const std::optional<std::string>& title, std::string_view producer,
                            std::string_view language) {
    has_metadata_ = true;
    title_ = title;
    producer_ = producer;
    language_ = language;
}

// Fonts are written first, after all drawing, so each subset holds every glyph used; any font
// failure ends the document with its error.
Result<Bytes> Document::finish() {
    if (canvases_.size() != 1 || !pushed_.empty())
        throw std::logic_error("PDF surface: unbalanced pushes at the end of the page");

    for (std::size_t i = 0; i < fonts_.size(); ++i) {
        Status written = fonts_[i].write(objects_, font_numbers_[i],
                                         fonts_[i].subset_tag(static_cast<std::uint32_t>(i)));
        if (!written) return make_error(written.error());
    }

    // Each name is F, I, X or G plus the vector index, matching the names written into the content
    // streams; ca is the fill alpha and CA the stroke alpha.
    std::string resources = "<<";
    if (!fonts_.empty()) {
        resources += "/Font <<";
        for (std::size_t i = 0; i < fonts_.size(); ++i) {
            resources += "/F";
            append_uint(resources, i);
            resources += ' ';
            append_ref(resources, font_numbers_[i]);
            resources += ' ';
        }
        resources += ">> ";
    }
    if (!images_.empty() || !forms_.empty()) {
        resources += "/XObject <<";
        for (std::size_t i = 0; i < images_.size(); ++i) {
            resources += "/I";
            append_uint(resources, i);
            resources += ' ';
            append_ref(resources, images_[i]);
            resources += ' ';
        }
        for (std::size_t i = 0; i < forms_.size(); ++i) {
            resources += "/X";
            append_uint(resources, i);
            resources += ' ';
            append_ref(resources, forms_[i]);
            resources += ' ';
        }
        resources += ">> ";
    }
    if (!gstates_.empty()) {
        resources += "/ExtGState <<";
        for (std::size_t i = 0; i < gstates_.size(); ++i) {
            resources += "/G";
            append_uint(resources, i);
            resources += " <</ca ";
            append_real(resources, gstates_[i].first);
            resources += " /CA ";
            append_real(resources, gstates_[i].second);
            resources += ">> ";
        }
        resources += ">> ";
    }
    resources += ">>";
    objects_.put(resources_, resources);

    // The page's user space is y-down from the top-left: one flip of the
    // default space, outside any marked content.
    std::string head = "1 0 0 -1 0 ";
    append_real(head, height_);
    head += " cm\n";
    // The whole page is one marked-content sequence with MCID 0, the number the Figure element's
    // /K and the parent tree refer to.
    if (figure_alt_) head += "/Figure <</MCID 0>> BDC\n";
    std::string& content = canvas().content;
    content.insert(0, head);
    if (figure_alt_) content += "EMC\n";
    const std::uint32_t contents = objects_.add_stream(
        "", reinterpret_cast<const std::uint8_t*>(content.data()), content.size());
    content = std::string();

    std::string page = "<</Type /Page /Parent ";
    append_ref(page, pages_);
    page += " /MediaBox ";
    append_bounds(page, {0, 0, width_, height_});
    page += " /Resources ";
    append_ref(page, resources_);
    page += " /Contents ";
    append_ref(page, contents);
    // StructParents 0 is the parent tree key written below; Tabs /S orders tabbing by structure.
    if (figure_alt_) page += " /StructParents 0 /Tabs /S";
    page += ">>";
    objects_.put(page_, page);

    std::string pages = "<</Type /Pages /Kids [";
    append_ref(pages, page_);
    pages += "] /Count 1>>";
    objects_.put(pages_, pages);

    std::string catalog = "<</Type /Catalog /Pages ";
    append_ref(catalog, pages_);
    if (figure_alt_) {
        // Readers expect a grouping element at the root: one Document
        // holding the Figure.
        const std::uint32_t root = objects_.reserve();
        const std::uint32_t document = objects_.reserve();
        std::string figure = "<</Type /StructElem /S /Figure /P ";
        append_ref(figure, document);
        figure += " /Pg ";
        append_ref(figure, page_);
        figure += " /K 0 /Alt ";
        append_text_string(figure, *figure_alt_);
        figure += ">>";
        const std::uint32_t figure_number = objects_.add(figure);
        std::string group = "<</Type /StructElem /S /Document /P ";
        append_ref(group, root);
        group += " /K [";
        append_ref(group, figure_number);
        group += "]>>";
        objects_.put(document, group);
        std::string tree = "<</Type /StructTreeRoot /K [";
        append_ref(tree, document);
        // Key 0 maps the page's marked content, by MCID, to the Figure.
        tree += "] /ParentTree <</Nums [0 [";
        append_ref(tree, figure_number);
        tree += "]]>> /ParentTreeNextKey 1>>";
        objects_.put(root, tree);
        catalog += " /MarkInfo <</Marked true>> /StructTreeRoot ";
        append_ref(catalog, root);
    }
    std::optional<std::uint32_t> info;
    // Only after set_metadata: the catalog gets /Lang, and the Info dictionary gets Producer and,
    // with a title, Title, which viewers are told to show.
    if (has_metadata_) {
        catalog += " /Lang ";
        append_text_string(catalog, language_);
        if (title_) catalog += " /ViewerPreferences <</DisplayDocTitle true>>";
        std::string dictionary = "<</Producer ";
        append_text_string(dictionary, producer_);
        if (title_) {
            dictionary += " /Title ";
            append_text_string(dictionary, *title_);
        }
        dictionary += ">>";
        info = objects_.add(dictionary);
    }
    catalog += ">>";
    objects_.put(catalog_, catalog);

    Bytes out;
    // Fails when any reserved number, such as a font's, was never filled.
    if (!objects_.serialise(out, catalog_, info))
        return make_error("an object was reserved but never written");
    return out;
}

}  // namespace corvanth::pdf
