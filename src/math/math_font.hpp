// One parsed face with the lookups math layout needs: character to glyph,
// advance, bounding box, italic correction, math kerning, vertical size
// variants, MathConstants and outlines as scene paths. HarfBuzz answers
// where it agrees with our rules; where it can differ the MATH table is read
// raw. Every lookup is const and safe to share between threads.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "math_table.hpp"

#include "path.hpp"
#include "scene.hpp"

namespace corvanth::math {

// MathKernInfoRecord order.
enum class Corner : int { TopRight = 0, TopLeft = 1, BottomRight = 2, BottomLeft = 3 };

// Scaled to the size, y up as in the font.
struct GlyphBounds {
    float xmin = 0, ymin = 0, xmax = 0, ymax = 0;
};

// The MathConstants the engine uses, at one type size: lengths in points,
// percentages as fractions (0.7, not 70), with the stated values where the
// face has no MATH table.
struct MathConstants {
    float script_scale = 0.7f;         // scriptPercentScaleDown / 100
    float script_script_scale = 0.5f;  // scriptScriptPercentScaleDown / 100
    float display_operator_min_height = 0;
    float axis_height = 0;
    float subscript_shift_down = 0;
    float subscript_top_max = 0;
    float subscript_baseline_drop_min = 0;
    float superscript_shift_up = 0;
    float superscript_bottom_min = 0;
    float superscript_baseline_drop_max = 0;
    float sub_superscript_gap_min = 0;
    float superscript_bottom_max_with_subscript = 0;
    float space_after_script = 0;
    float upper_limit_gap_min = 0;
    float upper_limit_baseline_rise_min = 0;
    float lower_limit_gap_min = 0;
    float lower_limit_baseline_drop_min = 0;
    float stretch_stack_top_shift_up = 0;
    float stretch_stack_bottom_shift_down = 0;
    float stretch_stack_gap_above_min = 0;
    float stretch_stack_gap_below_min = 0;
    float fraction_numerator_shift_up = 0;
    float fraction_denominator_shift_down = 0;
    float fraction_numerator_gap_min = 0;
    float fraction_rule_thickness = 0;
    float fraction_denominator_gap_min = 0;
    float radical_vertical_gap = 0;
    float radical_rule_thickness = 0;
    float radical_extra_ascender = 0;
    float radical_kern_before_degree = 0;
    float radical_kern_after_degree = 0;
    float radical_degree_bottom_raise = 0.6f;  // radicalDegreeBottomRaisePercent / 100
    float underbar_vertical_gap = 0;
    float underbar_rule_thickness = 0;
    float underbar_extra_descender = 0;
};

// A glyph grown along an axis: one glyph (the glyph itself or a ready-made
// variant), or an assembly of parts.
struct StretchedGlyph {
    struct Part {
        std::uint32_t glyph = 0;
        float offset = 0;  // points from the assembly's start to the part's origin
    };
    std::uint32_t glyph = 0;  // drawn alone when there are no parts
    std::vector<Part> parts;  // bottom to top, or left to right
    float length = 0;         // of the assembly along the axis, points
    float italic = 0;         // of the assembly, points
};

class MathFont {
public:
    // Parses the face; bytes that do not parse give a face with no glyphs.
    explicit MathFont(FontData font);
    ~MathFont();
    MathFont(const MathFont&) = delete;
    MathFont& operator=(const MathFont&) = delete;

    const FontData& font() const;
    bool usable() const;    // the bytes parsed into a face with glyphs
    bool has_math() const;  // the face has a MATH table
    float units_per_em() const;

    // The first Unicode cmap subtable that maps c, or 0.
    std::uint32_t glyph(char32_t c) const;
    float advance(std::uint32_t glyph, float size) const;
    // From the glyph's outline; all zeros for an empty outline.
    GlyphBounds bounds(std::uint32_t glyph, float size) const;
    // MathItalicsCorrectionInfo; 0 without MATH or coverage.
    float italic(std::uint32_t glyph, float size) const;
    // The kern at `height` points: the first i with height < h_i (scaled),
    // else the last value; 0 without MATH, coverage or a table at the corner.
    float math_kern(std::uint32_t glyph, Corner corner, float height, float size) const;
    // The first vertical variant whose advance measurement (scaled) is at
    // least target; the largest when none is; the glyph itself without a
    // construction or variants.
    std::uint32_t vertical_variant(std::uint32_t glyph, float size, float target) const;
    // The glyph grown to `target` points along the axis: the first variant
    // that long; when none is, the glyph's assembly built to reach it, if
    // that is longer than the largest variant (or than the glyph's own ink
    // without variants); otherwise what vertical_variant gives (on either
    // axis). So where a variant suffices the result is that variant.
    StretchedGlyph stretch(std::uint32_t glyph, StretchAxis axis, float size, float target) const;
    // Whether the glyph has a MathGlyphConstruction along the axis.
    bool has_construction(std::uint32_t glyph, StretchAxis axis) const;
    // The outline, font (x, y) mapped to (origin_x + k x, origin_y - k y)
    // with k = size / units per em.
    PathData outline(std::uint32_t glyph, double origin_x, double origin_y, float size) const;

    MathConstants constants(float size) const;

private:
    struct Parsed;
    std::unique_ptr<Parsed> parsed_;
};

}  // namespace corvanth::math
