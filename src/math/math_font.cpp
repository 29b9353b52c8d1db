#include "math_font.hpp"

#include <hb.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "char_map.hpp"
#include "glyph_assembly.hpp"
#include "glyph_outline.hpp"
#include "hb_face.hpp"
#include "math_table.hpp"

namespace corvanth::math {

namespace {

constexpr hb_tag_t kMath = HB_TAG('M', 'A', 'T', 'H');
constexpr hb_tag_t kHhea = HB_TAG('h', 'h', 'e', 'a');
constexpr hb_tag_t kHmtx = HB_TAG('h', 'm', 't', 'x');

// The MathValueRecord lengths of MathConstants the engine reads: byte
// offset, and the value in ems taken when the face has no MATH table.
struct LengthConstant {
    float MathConstants::*member;
    std::uint16_t offset;
    float fallback_em;
};
constexpr LengthConstant kLengthConstants[] = {
    {&MathConstants::axis_height, 12, 0.25f},
    {&MathConstants::subscript_shift_down, 24, 0.15f},
    {&MathConstants::subscript_top_max, 28, 0.4f},
    {&MathConstants::subscript_baseline_drop_min, 32, 0.05f},
    {&MathConstants::superscript_shift_up, 36, 0.45f},
    {&MathConstants::superscript_bottom_min, 44, 0.125f},
    {&MathConstants::superscript_baseline_drop_max, 48, 0.3f},
    {&MathConstants::sub_superscript_gap_min, 52, 0.2f},
    {&MathConstants::superscript_bottom_max_with_subscript, 56, 0.35f},
    {&MathConstants::space_after_script, 60, 0.04f},
    {&MathConstants::upper_limit_gap_min, 64, 0.1f},
    {&MathConstants::upper_limit_baseline_rise_min, 68, 0.15f},
    {&MathConstants::lower_limit_gap_min, 72, 0.1f},
    {&MathConstants::lower_limit_baseline_drop_min, 76, 0.3f},
    // The stretch stack (braces and arrows over or under a box, labelled
    // arrows) falls back to the limits' values, as the format suggests.
    {&MathConstants::stretch_stack_top_shift_up, 104, 0.15f},
    {&MathConstants::stretch_stack_bottom_shift_down, 108, 0.3f},
    {&MathConstants::stretch_stack_gap_above_min, 112, 0.1f},
    {&MathConstants::stretch_stack_gap_below_min, 116, 0.1f},
    {&MathConstants::fraction_numerator_shift_up, 120, 0.4f},
    {&MathConstants::fraction_denominator_shift_down, 128, 0.4f},
    {&MathConstants::fraction_numerator_gap_min, 136, 0.04f},
    {&MathConstants::fraction_rule_thickness, 144, 0.04f},
    {&MathConstants::fraction_denominator_gap_min, 148, 0.04f},
    {&MathConstants::underbar_vertical_gap, 176, 0.12f},
    {&MathConstants::underbar_rule_thickness, 180, 0.04f},
    {&MathConstants::underbar_extra_descender, 184, 0.04f},
    {&MathConstants::radical_vertical_gap, 188, 0.05f},
    {&MathConstants::radical_rule_thickness, 196, 0.04f},
    {&MathConstants::radical_extra_ascender, 200, 0.04f},
    {&MathConstants::radical_kern_before_degree, 204, 0.05f},
    {&MathConstants::radical_kern_after_degree, 208, -0.1f},
};
// The int16 and UFWORD fields.
constexpr std::size_t kScriptPercentScaleDown = 0;
constexpr std::size_t kScriptScriptPercentScaleDown = 2;
constexpr std::size_t kDisplayOperatorMinHeight = 6;  // UFWORD
constexpr std::size_t kRadicalDegreeBottomRaisePercent = 212;

constexpr float kScriptScaleFallback = 0.7f;
constexpr float kScriptScriptScaleFallback = 0.5f;
constexpr float kDisplayOperatorMinHeightFallbackEm = 1.4f;
constexpr float kRadicalDegreeBottomRaiseFallback = 0.6f;

// Bounding boxes: the extremes of every point of the outline, control points
// included. That is the box the format stores for glyf glyphs and the one
// HarfBuzz reports for CFF glyphs; it differs from the ink only where a curve
// bulges past its end points without a point at the extreme, which font
// makers avoid.
class BoundsSink final : public OutlineSink {
public:
    float xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    bool any = false;

    void move_to(float x, float y) override { add(x, y); }
    void line_to(float x, float y) override { add(x, y); }
    void quad_to(float cx, float cy, float x, float y) override {
        add(cx, cy);
        add(x, y);
    }
    void cubic_to(float c1x, float c1y, float c2x, float c2y, float x, float y) override {
        add(c1x, c1y);
        add(c2x, c2y);
        add(x, y);
    }
    void close() override {}

private:
    void add(float x, float y) {
        if (!any) {
            xmin = xmax = x;
            ymin = ymax = y;
            any = true;
            return;
        }
        xmin = std::min(xmin, x);
        xmax = std::max(xmax, x);
        ymin = std::min(ymin, y);
        ymax = std::max(ymax, y);
    }
};

}  // namespace

// Everything is made in the constructor and only read afterwards. The font
// bytes are shared, not copied; tables are HarfBuzz blobs over them.
struct MathFont::Parsed {
    FontData font;
    HbFace face;
    bool usable = false;
    float upem = 0;
    HbFont hb_font;                   // scale = units per em: outlines in font units
    std::optional<CharMap> char_map;  // the tables below only for a usable face
    std::optional<HbTable> hmtx;
    std::uint32_t glyph_count = 0;
    std::uint16_t long_metrics = 0;  // hhea numberOfHMetrics
    std::optional<HbTable> math_blob;
    MathTable math;

    explicit Parsed(FontData data) : font(std::move(data)), face(open_face(font)) {
        usable = face_is_usable(face.get());
        if (!usable) return;
        const std::uint16_t units = corvanth::units_per_em(face.get());
        upem = float(units);
        hb_font.reset(hb_font_create(face.get()));
        hb_font_set_scale(hb_font.get(), units, units);
        hb_font_make_immutable(hb_font.get());
        char_map.emplace(face.get());
        glyph_count = hb_face_get_glyph_count(face.get());
        long_metrics = HbTable(face.get(), kHhea).bytes().u16(34);
        hmtx.emplace(face.get(), kHmtx);
        math_blob.emplace(face.get(), kMath);
        if (math_blob->present()) math = MathTable(math_blob->bytes());
    }

    // The hmtx advance: glyphs past the long metrics share the last one.
    // (HarfBuzz gives half an em when the face has no hmtx, and for glyph
    // ids past the glyph count; here those have no advance.)
    std::uint16_t advance(std::uint32_t glyph) const {
        if (glyph >= glyph_count || long_metrics == 0) return 0;
        return hmtx->bytes().u16(4 * std::size_t(std::min<std::uint32_t>(glyph, long_metrics - 1u)));
    }

    float scale(float size) const { return size / upem; }
};

MathFont::MathFont(FontData font) : parsed_(std::make_unique<Parsed>(std::move(font))) {}
MathFont::~MathFont() = default;

const FontData& MathFont::font() const { return parsed_->font; }
bool MathFont::usable() const { return parsed_->usable; }
bool MathFont::has_math() const { return parsed_->usable && parsed_->math.present(); }
float MathFont::units_per_em() const { return parsed_->upem; }

std::uint32_t MathFont::glyph(char32_t c) const {
    return parsed_->usable ? parsed_->char_map->glyph_for(c) : 0;
}

float MathFont::advance(std::uint32_t glyph, float size) const {
    if (!parsed_->usable) return 0;
    return float(parsed_->advance(glyph)) * parsed_->scale(size);
}

GlyphBounds MathFont::bounds(std::uint32_t glyph, float size) const {
    if (!parsed_->usable) return {};
    BoundsSink sink;
    walk_glyph_outline(parsed_->hb_font.get(), glyph, sink);
    if (!sink.any) return {};
    const float k = parsed_->scale(size);
    return {sink.xmin * k, sink.ymin * k, sink.xmax * k, sink.ymax * k};
}

float MathFont::italic(std::uint32_t glyph, float size) const {
    if (!has_math()) return 0;
    const auto value = parsed_->math.italic_correction(glyph);
    return value ? float(*value) * parsed_->scale(size) : 0.0f;
}

float MathFont::math_kern(std::uint32_t glyph, Corner corner, float height, float size) const {
    if (!has_math()) return 0;
    return parsed_->math.kern(glyph, int(corner)).at(height, parsed_->scale(size));
}

std::uint32_t MathFont::vertical_variant(std::uint32_t glyph, float size, float target) const {
    if (!has_math()) return glyph;
    const GlyphVariants variants = parsed_->math.construction(glyph, StretchAxis::Vertical).variants;
    if (variants.count() == 0) return glyph;
    const float k = parsed_->scale(size);
    for (std::size_t i = 0; i < variants.count(); ++i)
        if (float(variants.advance(i)) * k >= target) return variants.glyph(i);
    return variants.glyph(variants.count() - 1u);
}

StretchedGlyph MathFont::stretch(std::uint32_t glyph, StretchAxis axis, float size,
                                 float target) const {
    StretchedGlyph out{glyph, {}, 0};
    if (!has_math()) return out;
    const GlyphConstruction construction = parsed_->math.construction(glyph, axis);
    const GlyphVariants& variants = construction.variants;
    const float k = parsed_->scale(size);
    for (std::size_t i = 0; i < variants.count(); ++i) {
        if (float(variants.advance(i)) * k >= target) {
            out.glyph = variants.glyph(i);
            return out;
        }
    }
    // No ready-made size is long enough. The longest one, measured as the
    // font measures its variants, or the glyph's own ink.
    float longest = 0;
    if (variants.count() > 0) {
        out.glyph = variants.glyph(variants.count() - 1u);
        longest = float(variants.advance(variants.count() - 1u)) * k;
    } else {
        const GlyphBounds ink = bounds(glyph, size);
        longest = axis == StretchAxis::Vertical ? ink.ymax - ink.ymin : ink.xmax - ink.xmin;
    }
    const GlyphAssembly& assembly = construction.assembly;
    if (assembly.count() == 0 || !(k > 0)) return out;
    std::vector<AssemblyPartRecord> records(assembly.count());
    for (std::size_t i = 0; i < records.size(); ++i) records[i] = assembly.part(i);
    const PartLayout layout = lay_out_parts(records, parsed_->math.min_connector_overlap(),
                                            double(target) / double(k));
    const float length = float(layout.length * double(k));
    if (layout.parts.empty() || !(length > longest)) return out;
    out.parts.reserve(layout.parts.size());
    for (const PlacedPart& placed : layout.parts)
        out.parts.push_back({records[placed.record].glyph, float(placed.offset * double(k))});
    out.length = length;
    out.italic = float(assembly.italic_correction()) * k;
    return out;
}

bool MathFont::has_construction(std::uint32_t glyph, StretchAxis axis) const {
    if (!has_math()) return false;
    const GlyphConstruction construction = parsed_->math.construction(glyph, axis);
    return construction.variants.count() > 0 || construction.assembly.count() > 0;
}

PathData MathFont::outline(std::uint32_t glyph, double origin_x, double origin_y, float size) const {
    PathData path;
    if (!parsed_->usable) return path;
    append_glyph_path(path, parsed_->hb_font.get(), glyph, origin_x, origin_y,
                      double(size) / double(parsed_->upem));
    return path;
}

MathConstants MathFont::constants(float size) const {
    MathConstants c;
    if (!has_math() || !parsed_->math.has_constants()) {
        // The defaults of MathConstants hold the three percentages.
        c.script_scale = kScriptScaleFallback;
        c.script_script_scale = kScriptScriptScaleFallback;
        c.radical_degree_bottom_raise = kRadicalDegreeBottomRaiseFallback;
        c.display_operator_min_height = kDisplayOperatorMinHeightFallbackEm * size;
        for (const LengthConstant& constant : kLengthConstants) c.*constant.member = constant.fallback_em * size;
        return c;
    }
    const FontTable& table = parsed_->math.constants();
    const float k = parsed_->scale(size);
    const std::int16_t script = table.i16(kScriptPercentScaleDown);
    const std::int16_t script_script = table.i16(kScriptScriptPercentScaleDown);
    const std::uint16_t display_min = table.u16(kDisplayOperatorMinHeight);
    c.script_scale = script > 0 ? float(script) / 100.0f : kScriptScaleFallback;
    c.script_script_scale = script_script > 0 ? float(script_script) / 100.0f : kScriptScriptScaleFallback;
    c.display_operator_min_height =
        display_min > 0 ? float(display_min) * k : kDisplayOperatorMinHeightFallbackEm * size;
    // A MathValueRecord is the value then a device table offset, which is
    // not applied.
    for (const LengthConstant& constant : kLengthConstants)
        c.*constant.member = float(table.i16(constant.offset)) * k;
    c.radical_degree_bottom_raise = float(table.i16(kRadicalDegreeBottomRaisePercent)) / 100.0f;
    return c;
}

}  // namespace corvanth::math
