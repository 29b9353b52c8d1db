// MathFont: lookups on faces with MATH tables written here byte by byte (the
// expected values are worked out by hand from those bytes), and on the
// built-in math fonts (expected values read from the font files with
// fontTools, see each test).
#include <gtest/gtest.h>
#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <array>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "builtin_fonts.hpp"
#include "hb_face.hpp"
#include "math_font.hpp"
#include "printers.hpp"
#include "sfnt_builder.hpp"

namespace corvanth::math {
namespace {

using test::BigEndian;
using test::coverage_glyphs;
using test::tag;
using test::with_children;

// ---- Writing MATH tables -------------------------------------------------

// (start, end, start coverage index) records.
Bytes coverage_ranges(std::initializer_list<std::array<std::uint16_t, 3>> ranges) {
    BigEndian t;
    t.u16(2).u16(std::uint32_t(ranges.size()));
    for (const auto& r : ranges) t.u16(r[0]).u16(r[1]).u16(r[2]);
    return t.bytes;
}

// A MathValueRecord without a device table.
void value_record(BigEndian& t, int value) { t.i16(value).u16(0); }

Bytes math_kern(std::vector<int> heights, std::vector<int> kerns) {
    BigEndian t;
    t.u16(std::uint32_t(heights.size()));
    for (int h : heights) value_record(t, h);
    for (int k : kerns) value_record(t, k);
    return t.bytes;
}

// MATH: version 1.0 and the three offsets; an empty part gets a null offset.
Bytes math_table(const Bytes& constants, const Bytes& glyph_info, const Bytes& variants) {
    BigEndian head;
    head.u16(1).u16(0).u16(0).u16(0).u16(0);
    std::vector<std::pair<std::size_t, Bytes>> parts;
    if (!constants.empty()) parts.emplace_back(4, constants);
    if (!glyph_info.empty()) parts.emplace_back(6, glyph_info);
    if (!variants.empty()) parts.emplace_back(8, variants);
    return with_children(head.bytes, parts);
}

// maxp version 0.5 with this many glyphs.
Bytes maxp(std::uint16_t glyphs) { return BigEndian().u32(0x00005000).u16(glyphs).bytes; }

FontData face_with_math(const Bytes& math, std::uint16_t units_per_em = 1000) {
    auto tables = test::base_tables(units_per_em);
    tables[tag("maxp")] = maxp(20);
    tables[tag("MATH")] = math;
    return test::font_from(tables);
}

// The MathConstants fields in table order, with their sizes in bytes, as the
// OpenType MATH table lists them; offsets below are the running sums.
struct Field {
    const char* name;
    std::size_t size;
};
constexpr Field kConstantFields[] = {
    {"scriptPercentScaleDown", 2}, {"scriptScriptPercentScaleDown", 2},
    {"delimitedSubFormulaMinHeight", 2}, {"displayOperatorMinHeight", 2},
    {"mathLeading", 4}, {"axisHeight", 4}, {"accentBaseHeight", 4}, {"flattenedAccentBaseHeight", 4},
    {"subscriptShiftDown", 4}, {"subscriptTopMax", 4}, {"subscriptBaselineDropMin", 4},
    {"superscriptShiftUp", 4}, {"superscriptShiftUpCramped", 4}, {"superscriptBottomMin", 4},
    {"superscriptBaselineDropMax", 4}, {"subSuperscriptGapMin", 4},
    {"superscriptBottomMaxWithSubscript", 4}, {"spaceAfterScript", 4}, {"upperLimitGapMin", 4},
    {"upperLimitBaselineRiseMin", 4}, {"lowerLimitGapMin", 4}, {"lowerLimitBaselineDropMin", 4},
    {"stackTopShiftUp", 4}, {"stackTopDisplayStyleShiftUp", 4}, {"stackBottomShiftDown", 4},
    {"stackBottomDisplayStyleShiftDown", 4}, {"stackGapMin", 4}, {"stackDisplayStyleGapMin", 4},
    {"stretchStackTopShiftUp", 4}, {"stretchStackBottomShiftDown", 4}, {"stretchStackGapAboveMin", 4},
    {"stretchStackGapBelowMin", 4}, {"fractionNumeratorShiftUp", 4},
    {"fractionNumeratorDisplayStyleShiftUp", 4}, {"fractionDenominatorShiftDown", 4},
    {"fractionDenominatorDisplayStyleShiftDown", 4}, {"fractionNumeratorGapMin", 4},
    {"fractionNumDisplayStyleGapMin", 4}, {"fractionRuleThickness", 4}, {"fractionDenominatorGapMin", 4},
    {"fractionDenomDisplayStyleGapMin", 4}, {"skewedFractionHorizontalGap", 4},
    {"skewedFractionVerticalGap", 4}, {"overbarVerticalGap", 4}, {"overbarRuleThickness", 4},
    {"overbarExtraAscender", 4}, {"underbarVerticalGap", 4}, {"underbarRuleThickness", 4},
    {"underbarExtraAscender", 4}, {"radicalVerticalGap", 4}, {"radicalDisplayStyleVerticalGap", 4},
    {"radicalRuleThickness", 4}, {"radicalExtraAscender", 4}, {"radicalKernBeforeDegree", 4},
    {"radicalKernAfterDegree", 4}, {"radicalDegreeBottomRaisePercent", 2},
};

std::size_t field_offset(const std::string& name) {
    std::size_t offset = 0;
    for (const Field& f : kConstantFields) {
        if (name == f.name) return offset;
        offset += f.size;
    }
    ADD_FAILURE() << "no field " << name;
    return 0;
}

constexpr std::size_t kConstantsSize = 214;

// A MathConstants table with the given fields set (each written as int16
// at its offset; a MathValueRecord's device offset stays null).
Bytes constants_table(const std::vector<std::pair<std::string, int>>& values) {
    Bytes t(kConstantsSize, 0);
    for (const auto& [name, value] : values) {
        const std::size_t at = field_offset(name);
        t.at(at) = std::uint8_t(std::uint16_t(value) >> 8);
        t.at(at + 1) = std::uint8_t(value);
    }
    return t;
}

// The length constants MathConstants holds, by field name.
struct LengthField {
    float MathConstants::*member;
    const char* name;
    float fallback_em;  // the value in ems without a MATH table
};
const LengthField kLengthFields[] = {
    {&MathConstants::axis_height, "axisHeight", 0.25f},
    {&MathConstants::subscript_shift_down, "subscriptShiftDown", 0.15f},
    {&MathConstants::subscript_top_max, "subscriptTopMax", 0.4f},
    {&MathConstants::subscript_baseline_drop_min, "subscriptBaselineDropMin", 0.05f},
    {&MathConstants::superscript_shift_up, "superscriptShiftUp", 0.45f},
    {&MathConstants::superscript_bottom_min, "superscriptBottomMin", 0.125f},
    {&MathConstants::superscript_baseline_drop_max, "superscriptBaselineDropMax", 0.3f},
    {&MathConstants::sub_superscript_gap_min, "subSuperscriptGapMin", 0.2f},
    {&MathConstants::superscript_bottom_max_with_subscript, "superscriptBottomMaxWithSubscript", 0.35f},
    {&MathConstants::space_after_script, "spaceAfterScript", 0.04f},
    {&MathConstants::upper_limit_gap_min, "upperLimitGapMin", 0.1f},
    {&MathConstants::upper_limit_baseline_rise_min, "upperLimitBaselineRiseMin", 0.15f},
    {&MathConstants::lower_limit_gap_min, "lowerLimitGapMin", 0.1f},
    {&MathConstants::lower_limit_baseline_drop_min, "lowerLimitBaselineDropMin", 0.3f},
    {&MathConstants::fraction_numerator_shift_up, "fractionNumeratorShiftUp", 0.4f},
    {&MathConstants::fraction_denominator_shift_down, "fractionDenominatorShiftDown", 0.4f},
    {&MathConstants::fraction_numerator_gap_min, "fractionNumeratorGapMin", 0.04f},
    {&MathConstants::fraction_rule_thickness, "fractionRuleThickness", 0.04f},
    {&MathConstants::fraction_denominator_gap_min, "fractionDenominatorGapMin", 0.04f},
    {&MathConstants::radical_vertical_gap, "radicalVerticalGap", 0.05f},
    {&MathConstants::radical_rule_thickness, "radicalRuleThickness", 0.04f},
    {&MathConstants::radical_extra_ascender, "radicalExtraAscender", 0.04f},
    {&MathConstants::radical_kern_before_degree, "radicalKernBeforeDegree", 0.05f},
    {&MathConstants::radical_kern_after_degree, "radicalKernAfterDegree", -0.1f},
};

std::array<float, 4> box(const GlyphBounds& b) { return {b.xmin, b.ymin, b.xmax, b.ymax}; }
const std::array<float, 4> kZeroBox = {0, 0, 0, 0};

// ---- MathConstants --------------------------------------------------------

TEST(MathFontConstants, EveryUsedFieldIsReadAtItsOffsetAndScaled) {
    // Each length field gets its own value; the display-style neighbours
    // get different ones, so a field read one record off shows.
    std::vector<std::pair<std::string, int>> values;
    int next = 11;
    for (const Field& f : kConstantFields) {
        if (f.size == 4) values.emplace_back(f.name, (next % 2 ? 1 : -1) * next);
        next += 7;
    }
    values.emplace_back("scriptPercentScaleDown", 71);
    values.emplace_back("scriptScriptPercentScaleDown", 52);
    values.emplace_back("displayOperatorMinHeight", 1300);
    values.emplace_back("delimitedSubFormulaMinHeight", 999);
    values.emplace_back("radicalDegreeBottomRaisePercent", 65);
    const MathFont font(face_with_math(math_table(constants_table(values), {}, {}), 2000));
    ASSERT_TRUE(font.has_math());

    const float size = 16;  // scale 16 / 2000 = 1 / 125
    const MathConstants c = font.constants(size);
    for (const LengthField& f : kLengthFields) {
        const auto it = std::find_if(values.begin(), values.end(), [&](const auto& v) { return v.first == f.name; });
        ASSERT_NE(it, values.end());
        EXPECT_NEAR(c.*f.member, it->second * 16.0 / 2000.0, 1e-5) << f.name;
    }
    EXPECT_FLOAT_EQ(c.script_scale, 0.71f);
    EXPECT_FLOAT_EQ(c.script_script_scale, 0.52f);
    EXPECT_NEAR(c.display_operator_min_height, 1300 * 16.0 / 2000.0, 1e-5);
    EXPECT_FLOAT_EQ(c.radical_degree_bottom_raise, 0.65f);
}

TEST(MathFontConstants, PercentagesAreFractionsNotFontUnits) {
    // 70 at 24 points on 1000 units per em is 0.7, not 70 * 0.024.
    const Bytes table = constants_table({{"scriptPercentScaleDown", 70},
                                         {"scriptScriptPercentScaleDown", 50},
                                         {"radicalDegreeBottomRaisePercent", 60}});
    const MathFont font(face_with_math(math_table(table, {}, {})));
    for (float size : {1.0f, 24.0f, 1000.0f}) {
        const MathConstants c = font.constants(size);
        EXPECT_FLOAT_EQ(c.script_scale, 0.7f) << size;
        EXPECT_FLOAT_EQ(c.script_script_scale, 0.5f) << size;
        EXPECT_FLOAT_EQ(c.radical_degree_bottom_raise, 0.6f) << size;
    }
}

TEST(MathFontConstants, NotPositiveValuesFallBack) {
    struct Case {
        int script, script_script, display_min;
        float want_script, want_script_script, want_display_min;
    };
    const Case cases[] = {
        {0, 0, 0, 0.7f, 0.5f, 1.4f * 20},
        {-30, -1, 0, 0.7f, 0.5f, 1.4f * 20},
        {1, 1, 1, 0.01f, 0.01f, 1 * 20 / 1000.0f},
        // displayOperatorMinHeight is a UFWORD: 40000 is a large height.
        {80, 60, 40000, 0.8f, 0.6f, 40000 * 20 / 1000.0f},
    };
    for (const Case& k : cases) {
        const Bytes table = constants_table({{"scriptPercentScaleDown", k.script},
                                             {"scriptScriptPercentScaleDown", k.script_script},
                                             {"displayOperatorMinHeight", k.display_min}});
        const MathConstants c = MathFont(face_with_math(math_table(table, {}, {}))).constants(20);
        EXPECT_FLOAT_EQ(c.script_scale, k.want_script) << k.script;
        EXPECT_FLOAT_EQ(c.script_script_scale, k.want_script_script) << k.script_script;
        EXPECT_FLOAT_EQ(c.display_operator_min_height, k.want_display_min) << k.display_min;
    }
}

TEST(MathFontConstants, DeviceTablesAreNotApplied) {
    // axisHeight 250 with a device table adding 5 pixels at 12 ppem
    // (startSize 12, endSize 12, 8-bit deltas, one delta of +5).
    Bytes table = constants_table({{"axisHeight", 250}, {"fractionRuleThickness", 40}});
    const Bytes device = BigEndian().u16(12).u16(12).u16(3).u16(0x0500).bytes;
    table = with_children(table, {{field_offset("axisHeight") + 2, device}});
    const FontData data = face_with_math(math_table(table, {}, {}));

    // The fixture is a working device table: HarfBuzz at 12 ppem moves the
    // value by 5 * 1000 / 12 units.
    HbFace face = open_face(data);
    HbFont hb(hb_font_create(face.get()));
    hb_font_set_ppem(hb.get(), 12, 12);
    ASSERT_EQ(hb_ot_math_get_constant(hb.get(), HB_OT_MATH_CONSTANT_AXIS_HEIGHT), 250 + 416);

    const MathFont font(data);
    for (float size : {12.0f, 1000.0f}) {
        const MathConstants c = font.constants(size);
        EXPECT_FLOAT_EQ(c.axis_height, 250 * size / 1000) << size;
        EXPECT_FLOAT_EQ(c.fraction_rule_thickness, 40 * size / 1000) << size;
    }
}

TEST(MathFontConstants, FieldsPastTheEndOfAShortTableReadZero) {
    // The MATH table ends 40 bytes into MathConstants: superscriptShiftUp
    // (bytes 36-39) is the last whole record.
    Bytes table = constants_table({{"scriptPercentScaleDown", 75},
                                   {"axisHeight", 200},
                                   {"superscriptShiftUp", 300},
                                   {"superscriptBottomMin", 123},
                                   {"fractionRuleThickness", 50},
                                   {"radicalKernAfterDegree", -90},
                                   {"radicalDegreeBottomRaisePercent", 70}});
    table.resize(40);
    const MathFont font(face_with_math(math_table(table, {}, {})));
    const MathConstants c = font.constants(1000);
    EXPECT_FLOAT_EQ(c.script_scale, 0.75f);
    EXPECT_FLOAT_EQ(c.axis_height, 200);
    EXPECT_FLOAT_EQ(c.superscript_shift_up, 300);
    EXPECT_EQ(c.superscript_bottom_min, 0);
    EXPECT_EQ(c.fraction_rule_thickness, 0);
    EXPECT_EQ(c.radical_kern_after_degree, 0);
    EXPECT_EQ(c.radical_degree_bottom_raise, 0);  // 0, not the 0.6 used without MATH
}

void expect_fallbacks(const MathConstants& c, float s) {
    EXPECT_FLOAT_EQ(c.script_scale, 0.7f);
    EXPECT_FLOAT_EQ(c.script_script_scale, 0.5f);
    EXPECT_FLOAT_EQ(c.display_operator_min_height, 1.4f * s);
    EXPECT_FLOAT_EQ(c.radical_degree_bottom_raise, 0.6f);
    for (const LengthField& f : kLengthFields) EXPECT_FLOAT_EQ(c.*f.member, f.fallback_em * s) << f.name;
}

TEST(MathFontConstants, WithoutMathTheStatedValues) {
    const MathFont body(builtin_font(BuiltinFont::LiberationSansRegular));
    ASSERT_TRUE(body.usable());
    EXPECT_FALSE(body.has_math());
    expect_fallbacks(body.constants(10), 10);
    expect_fallbacks(body.constants(37.5f), 37.5f);
    // Spot checks written out: 0.25 s, -0.1 s, 1.4 s at s = 10.
    const MathConstants c = body.constants(10);
    EXPECT_FLOAT_EQ(c.axis_height, 2.5f);
    EXPECT_FLOAT_EQ(c.radical_kern_after_degree, -1.0f);
    EXPECT_FLOAT_EQ(c.display_operator_min_height, 14.0f);
}

// ---- Glyph lookups on a written MATH table -------------------------------

// MathGlyphInfo with italic corrections for glyphs 3 (120) and 5 (-40), and
// math kerns for glyphs 4 and 5:
//   glyph 4 top-right:   heights 100, 200; kerns 10, 20, 30
//   glyph 4 bottom-left: no heights; kern -7
//   glyph 5 top-left:    heights -50; kerns 4, 8
// MathVariants: vertical constructions for glyph 2 (variants 2: 500,
// 7: 40000, 8: 50000 font units) and glyph 6 (no variants).
Bytes glyph_info() {
    const Bytes italics = with_children(
        [] {
            BigEndian t;
            t.u16(0).u16(2);
            value_record(t, 120);
            value_record(t, -40);
            return t.bytes;
        }(),
        {{0, coverage_glyphs({3, 5})}});
    BigEndian kern_head;
    kern_head.u16(0).u16(2).zeros(16);
    const Bytes kern_info = with_children(kern_head.bytes, {
                                                               {0, coverage_ranges({{4, 5, 0}})},
                                                               {4 + 0 * 8 + 0, math_kern({100, 200}, {10, 20, 30})},
                                                               {4 + 0 * 8 + 6, math_kern({}, {-7})},
                                                               {4 + 1 * 8 + 2, math_kern({-50}, {4, 8})},
                                                           });
    return with_children(Bytes(8, 0), {{0, italics}, {6, kern_info}});
}

Bytes variants() {
    BigEndian head;
    head.u16(0).u16(0).u16(0).u16(2).u16(0).u16(0).u16(0);
    const Bytes with_three = BigEndian().u16(0).u16(3).u16(2).u16(500).u16(7).u16(40000).u16(8).u16(50000).bytes;
    const Bytes with_none = BigEndian().u16(0).u16(0).bytes;
    return with_children(head.bytes, {{2, coverage_glyphs({2, 6})}, {10, with_three}, {12, with_none}});
}

const MathFont& written_font() {
    static const MathFont font(face_with_math(math_table(constants_table({}), glyph_info(), variants())));
    return font;
}

TEST(MathFontKern, FirstHeightAboveTheGivenHeight) {
    const MathFont& font = written_font();
    ASSERT_TRUE(font.has_math());
    struct Case {
        float size, height, want;
    };
    // Heights 100, 200 and kerns 10, 20, 30 in font units; units per em 1000.
    const Case cases[] = {
        {1000, -1000, 10}, {1000, 0, 10},     {1000, 99, 10},  {1000, 99.5f, 10},
        {1000, 100, 20},  // equal to a height: the next value
        {1000, 150, 20},   {1000, 199.9f, 20}, {1000, 200, 30}, {1000, 201, 30}, {1000, 1e9f, 30},
        // Scale 2: heights 200, 400; kerns 20, 40, 60.
        {2000, 199, 20},   {2000, 200, 40},    {2000, 399, 40}, {2000, 400, 60},
        // Scale 1/2: heights 50, 100; kerns 5, 10, 15.
        {500, 49.5f, 5},   {500, 50, 10},      {500, 100, 15},
    };
    for (const Case& k : cases)
        EXPECT_FLOAT_EQ(font.math_kern(4, Corner::TopRight, k.height, k.size), k.want)
            << "height " << k.height << " size " << k.size;
}

TEST(MathFontKern, CornersCoverageAndSingleValues) {
    const MathFont& font = written_font();
    // No heights: one value for every height.
    for (float h : {-500.0f, 0.0f, 500.0f}) EXPECT_FLOAT_EQ(font.math_kern(4, Corner::BottomLeft, h, 1000), -7);
    // Glyph 5 (second coverage index of the range) at its top-left corner.
    EXPECT_FLOAT_EQ(font.math_kern(5, Corner::TopLeft, -51, 1000), 4);
    EXPECT_FLOAT_EQ(font.math_kern(5, Corner::TopLeft, -50, 1000), 8);
    // Null corners, glyphs outside the coverage.
    EXPECT_EQ(font.math_kern(4, Corner::TopLeft, 0, 1000), 0);
    EXPECT_EQ(font.math_kern(4, Corner::BottomRight, 0, 1000), 0);
    EXPECT_EQ(font.math_kern(5, Corner::TopRight, 0, 1000), 0);
    EXPECT_EQ(font.math_kern(3, Corner::TopRight, 0, 1000), 0);
    EXPECT_EQ(font.math_kern(6, Corner::TopRight, 0, 1000), 0);
    EXPECT_EQ(font.math_kern(70000, Corner::TopRight, 0, 1000), 0);
}

TEST(MathFontItalic, PlainValueScaled) {
    const MathFont& font = written_font();
    EXPECT_FLOAT_EQ(font.italic(3, 1000), 120);
    EXPECT_FLOAT_EQ(font.italic(3, 10), 1.2f);
    EXPECT_FLOAT_EQ(font.italic(5, 1000), -40);
    for (std::uint32_t uncovered : {0u, 2u, 4u, 6u, 65536u + 3u}) EXPECT_EQ(font.italic(uncovered, 1000), 0);
}

TEST(MathFontVariants, FirstLargeEnoughElseTheLargest) {
    const MathFont& font = written_font();
    struct Case {
        float size, target;
        std::uint32_t want;
    };
    const Case cases[] = {
        {1000, 0, 2},     {1000, 500, 2},      {1000, 501, 7}, {1000, 30000, 7},  // 40000 is unsigned
        {1000, 40000, 7}, {1000, 40001, 8},    {1000, 50000, 8}, {1000, 1e9f, 8},
        {2000, 1000, 2},  {2000, 1001, 7},     {10, 4.99f, 2},   {10, 5.01f, 7},
    };
    for (const Case& k : cases)
        EXPECT_EQ(font.vertical_variant(2, k.size, k.target), k.want) << "target " << k.target << " size " << k.size;
    // A construction without variants, and a glyph without a construction.
    EXPECT_EQ(font.vertical_variant(6, 1000, 0), 6u);
    EXPECT_EQ(font.vertical_variant(6, 1000, 1e9f), 6u);
    EXPECT_EQ(font.vertical_variant(9, 1000, 1e9f), 9u);
}

TEST(MathFontTables, MalformedTablesReadAsAbsent) {
    // Each bad table is the last thing in its MATH table, so the bytes end
    // where it does.
    // Coverage gives glyph 3 index 0, but the italic info claims 50 records
    // and holds one.
    const Bytes italics = with_children(
        [] {
            BigEndian t;
            t.u16(0).u16(50);
            value_record(t, 120);
            return t.bytes;
        }(),
        {{0, coverage_glyphs({3})}});
    const MathFont bad_italics(face_with_math(math_table({}, with_children(Bytes(8, 0), {{0, italics}}), {})));
    // The MathKern claims 2 heights (and so 3 kerns) but holds two heights
    // and one kern.
    BigEndian kern_head;
    kern_head.u16(0).u16(1).zeros(8);
    const Bytes bad_kern = BigEndian().u16(2).i16(10).u16(0).i16(20).u16(0).i16(7).u16(0).bytes;
    const Bytes kern_info = with_children(kern_head.bytes, {{0, coverage_glyphs({3})}, {4, bad_kern}});
    const MathFont bad_kerns(face_with_math(math_table({}, with_children(Bytes(8, 0), {{6, kern_info}}), {})));
    // Coverage format 7 does not exist.
    BigEndian var_head;
    var_head.u16(0).u16(0).u16(0).u16(1).u16(0).u16(0);
    const Bytes vars = with_children(var_head.bytes, {{2, BigEndian().u16(7).u16(1).u16(3).bytes},
                                                      {10, BigEndian().u16(0).u16(1).u16(9).u16(100).bytes}});
    const MathFont bad_coverage(face_with_math(math_table({}, {}, vars)));
    // Coverage gives glyph 3 index 1, past the italic info's count of 1
    // (a second record follows all the same).
    const Bytes short_count = with_children(
        [] {
            BigEndian t;
            t.u16(0).u16(1);
            value_record(t, 120);
            value_record(t, 77);
            return t.bytes;
        }(),
        {{0, coverage_glyphs({2, 3})}});
    const MathFont past_count(face_with_math(math_table({}, with_children(Bytes(8, 0), {{0, short_count}}), {})));

    for (const MathFont* font : {&bad_italics, &bad_kerns, &bad_coverage, &past_count}) {
        ASSERT_TRUE(font->has_math());
        EXPECT_EQ(font->italic(3, 1000), 0);
        EXPECT_EQ(font->math_kern(3, Corner::TopRight, 0, 1000), 0);
        EXPECT_EQ(font->vertical_variant(3, 1000, 0), 3u);
        // No MathConstants offset: the values used without MATH.
        expect_fallbacks(font->constants(10), 10);
    }
}

// ---- Faces that do not parse ---------------------------------------------

TEST(MathFontFace, BytesThatDoNotParseHaveNoGlyphs) {
    const FontData fira = fira_math_font();
    const FontData cases[] = {
        FontData{share(Bytes{'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't'}), 0},
        FontData{nullptr, 0},
        FontData{share(Bytes(fira.data->begin(), fira.data->begin() + 200)), 0},  // cut short
        FontData{fira.data, 1},                                                   // no face 1
    };
    for (const FontData& data : cases) {
        const MathFont font(data);
        EXPECT_FALSE(font.usable());
        EXPECT_FALSE(font.has_math());
        EXPECT_EQ(font.units_per_em(), 0);
        EXPECT_EQ(font.glyph(U'x'), 0u);
        EXPECT_EQ(font.advance(89, 10), 0);
        EXPECT_EQ(box(font.bounds(89, 10)), kZeroBox);
        EXPECT_TRUE(font.outline(89, 0, 0, 10).empty());
        EXPECT_EQ(font.italic(1209, 10), 0);
        EXPECT_EQ(font.vertical_variant(9, 10, 100), 9u);
        expect_fallbacks(font.constants(10), 10);
    }
}

// ---- Outlines and bounds on a written glyf face ---------------------------

// Glyph 1: one contour, on-curve (0, 0), off-curve (50, 100), on-curve
// (100, 0): the ink reaches y = 50, the control point y = 100.
FontData arch_face() {
    auto tables = test::base_tables(1000);
    BigEndian glyf;
    glyf.i16(1).i16(0).i16(0).i16(100).i16(100);  // contours, bounding box
    glyf.u16(2).u16(0);                            // last point, no instructions
    glyf.u8(0x01).u8(0x00).u8(0x01);               // on, off, on; 16-bit deltas
    glyf.i16(0).i16(50).i16(50);                   // x deltas
    glyf.i16(0).i16(100).i16(-100);                // y deltas
    glyf.u8(0);                                    // pad to an even length
    const std::size_t length = glyf.bytes.size();
    tables[tag("glyf")] = glyf.bytes;
    tables[tag("loca")] = BigEndian().u16(0).u16(0).u16(std::uint32_t(length / 2)).bytes;  // short offsets
    BigEndian hhea;
    hhea.u32(0x00010000).zeros(30).u16(2);
    tables[tag("hhea")] = hhea.bytes;
    tables[tag("hmtx")] = BigEndian().u16(500).i16(0).u16(600).i16(0).bytes;
    return test::font_from(tables);
}

TEST(MathFontOutline, WrittenGlyphMappedAndFlipped) {
    const MathFont font(arch_face());
    ASSERT_TRUE(font.usable());
    EXPECT_FLOAT_EQ(font.advance(1, 1000), 600);
    EXPECT_FLOAT_EQ(font.advance(1, 10), 6);
    // k = 2000 / 1000 = 2, origin (10, 20): (x, y) -> (10 + 2x, 20 - 2y).
    const PathData path = font.outline(1, 10, 20, 2000);
    ASSERT_GE(path.size(), 3u);
    ASSERT_GE(path.points().size(), 3u);
    EXPECT_EQ(path.verbs()[0], PathVerb::MoveTo);
    EXPECT_EQ(path.points()[0], (Point{10, 20}));
    EXPECT_EQ(path.verbs()[1], PathVerb::QuadTo);
    EXPECT_EQ(path.points()[1], (Point{110, -180}));
    EXPECT_EQ(path.points()[2], (Point{210, 20}));
    EXPECT_EQ(path.verbs().back(), PathVerb::Close);
    EXPECT_TRUE(font.outline(0, 10, 20, 2000).empty());  // glyph 0 has no contours
}

TEST(MathFontAdvance, FromHmtxOnly) {
    // One long metric (700) for two glyphs: glyph 1 shares it.
    auto tables = test::base_tables(1000);
    BigEndian hhea;
    hhea.u32(0x00010000).zeros(30).u16(1);
    tables[tag("hhea")] = hhea.bytes;
    tables[tag("hmtx")] = BigEndian().u16(700).i16(0).i16(5).bytes;
    const MathFont shared(test::font_from(tables));
    EXPECT_FLOAT_EQ(shared.advance(0, 1000), 700);
    EXPECT_FLOAT_EQ(shared.advance(1, 1000), 700);
    EXPECT_FLOAT_EQ(shared.advance(1, 20), 14);
    EXPECT_EQ(shared.advance(2, 1000), 0);  // the face has 2 glyphs
    // Without hmtx there is no advance (HarfBuzz would answer half an em).
    const MathFont none(test::font_from(test::base_tables(1000)));
    ASSERT_TRUE(none.usable());
    EXPECT_EQ(none.advance(1, 1000), 0);
}

TEST(MathFontBounds, ControlPointsIncludedEmptyOutlineZero) {
    const MathFont font(arch_face());
    // The box of every outline point at scale 1/2: y up to the control
    // point's 100 units (the ink reaches 50 units, 25 here).
    const GlyphBounds b = font.bounds(1, 500);
    EXPECT_FLOAT_EQ(b.xmin, 0);
    EXPECT_FLOAT_EQ(b.ymin, 0);
    EXPECT_FLOAT_EQ(b.xmax, 50);
    EXPECT_FLOAT_EQ(b.ymax, 50);
    EXPECT_EQ(box(font.bounds(0, 500)), kZeroBox);
}

// ---- The built-in math fonts ---------------------------------------------
//
// Expected values read with fontTools 4 from fonts/FiraMath-Regular.otf and
// fonts/STIXTwoMath-Regular.ttf (TTFont(...)['MATH'].table, getBestCmap(),
// getGlyphID(), ['hmtx'], ControlBoundsPen); both have 1000 units per em.

struct FontCase {
    const char* name;
    FontData (*data)();
};
const FontCase kMathFonts[] = {{"Fira Math", fira_math_font}, {"STIX Two Math", stix_math_font}};

TEST(MathFontBuiltin, ConstantsAsInTheFontFiles) {
    struct Want {
        float script, script_script, display_min, axis, rule, sub_down, sup_up, kern_after, raise;
    };
    const Want want[] = {
        {0.72f, 0.58f, 1500, 280, 76, 350, 400, -400, 0.64f},  // Fira Math
        {0.70f, 0.55f, 1800, 258, 68, 210, 360, -335, 0.55f},  // STIX Two Math
    };
    for (std::size_t i = 0; i < 2; ++i) {
        const MathFont font(kMathFonts[i].data());
        ASSERT_TRUE(font.has_math()) << kMathFonts[i].name;
        EXPECT_EQ(font.units_per_em(), 1000);
        const MathConstants c = font.constants(1000);
        const Want& w = want[i];
        EXPECT_FLOAT_EQ(c.script_scale, w.script) << kMathFonts[i].name;
        EXPECT_FLOAT_EQ(c.script_script_scale, w.script_script) << kMathFonts[i].name;
        EXPECT_FLOAT_EQ(c.display_operator_min_height, w.display_min) << kMathFonts[i].name;
        EXPECT_FLOAT_EQ(c.axis_height, w.axis) << kMathFonts[i].name;
        EXPECT_FLOAT_EQ(c.fraction_rule_thickness, w.rule) << kMathFonts[i].name;
        EXPECT_FLOAT_EQ(c.subscript_shift_down, w.sub_down) << kMathFonts[i].name;
        EXPECT_FLOAT_EQ(c.superscript_shift_up, w.sup_up) << kMathFonts[i].name;
        EXPECT_FLOAT_EQ(c.radical_kern_after_degree, w.kern_after) << kMathFonts[i].name;
        EXPECT_FLOAT_EQ(c.radical_degree_bottom_raise, w.raise) << kMathFonts[i].name;
        // At 10 points every length is a hundredth of that.
        EXPECT_NEAR(font.constants(10).axis_height, w.axis / 100, 1e-5) << kMathFonts[i].name;
    }
}

TEST(MathFontBuiltin, GlyphsAdvancesBoundsItalics) {
    struct Want {
        std::size_t font;
        char32_t c;
        std::uint32_t glyph;
        float advance;
        GlyphBounds box;
        float italic;
    };
    const Want cases[] = {
        {0, U'x', 89, 485, {5, 0, 480, 527}, 0},
        {0, U'H', 41, 680, {100, 0, 580, 689}, 0},
        {0, U'\U0001D453', 1209, 488, {36, -213, 552, 750}, 80},  // math italic f
        {1, U'x', 279, 479, {-2, 0, 482, 473}, 0},
        {1, U'H', 10, 777, {50, 0, 756, 657}, 0},
        {1, U'\U0001D453', 3331, 577, {10, -225, 571, 711}, 20},
        {1, U'\U0001D447', 3319, 610, {80, 0, 658, 657}, 65},  // math italic T
    };
    for (const Want& w : cases) {
        const MathFont font(kMathFonts[w.font].data());
        const std::string label = std::string(kMathFonts[w.font].name) + " U+" + std::to_string(std::uint32_t(w.c));
        EXPECT_EQ(font.glyph(w.c), w.glyph) << label;
        EXPECT_FLOAT_EQ(font.advance(w.glyph, 1000), w.advance) << label;
        EXPECT_FLOAT_EQ(font.advance(w.glyph, 12), w.advance * 0.012f) << label;
        EXPECT_EQ(box(font.bounds(w.glyph, 1000)), box(w.box)) << label;
        EXPECT_FLOAT_EQ(font.italic(w.glyph, 1000), w.italic) << label;
    }
    // The space has an empty outline.
    const MathFont stix(stix_math_font());
    EXPECT_NE(stix.glyph(U' '), 0u);
    EXPECT_EQ(box(stix.bounds(stix.glyph(U' '), 10)), kZeroBox);
}

TEST(MathFontBuiltin, StixMathKerns) {
    const MathFont font(stix_math_font());
    // U+1D447 (glyph 3319) bottom-right: height 313, kerns -100, 114; top-right: kern 30.
    // "A" (glyph 3) top-right: heights 252, 352, kerns 0, -18, -66.
    struct Case {
        std::uint32_t glyph;
        Corner corner;
        float height, want;
    };
    const Case cases[] = {
        {3319, Corner::BottomRight, 312, -100}, {3319, Corner::BottomRight, 313, 114},
        {3319, Corner::TopRight, -1000, 30},    {3319, Corner::TopRight, 1000, 30},
        {3319, Corner::TopLeft, 0, 0},          {3, Corner::TopRight, 251, 0},
        {3, Corner::TopRight, 252, -18},        {3, Corner::TopRight, 351, -18},
        {3, Corner::TopRight, 352, -66},        {10, Corner::TopRight, 0, 0},  // H: not covered
    };
    for (const Case& k : cases)
        EXPECT_FLOAT_EQ(font.math_kern(k.glyph, k.corner, k.height, 1000), k.want)
            << k.glyph << " corner " << int(k.corner) << " height " << k.height;
    EXPECT_FLOAT_EQ(font.math_kern(3319, Corner::BottomRight, 3.12f, 10), -1.0f);
}

TEST(MathFontBuiltin, ParenthesisVariants) {
    // "(" : Fira Math glyph 9, variants 9 (991), 1637 (1320), 1638 (1648) ...
    // 1651 (5913); STIX Two Math glyph 1064, variants 1064 (933), 1301
    // (1187) ... 1312 (3821).
    const MathFont fira(fira_math_font());
    const MathFont stix(stix_math_font());
    ASSERT_EQ(fira.glyph(U'('), 9u);
    ASSERT_EQ(stix.glyph(U'('), 1064u);
    EXPECT_EQ(fira.vertical_variant(9, 1000, 0), 9u);
    EXPECT_EQ(fira.vertical_variant(9, 1000, 991), 9u);
    EXPECT_EQ(fira.vertical_variant(9, 1000, 1320), 1637u);
    EXPECT_EQ(fira.vertical_variant(9, 1000, 1321), 1638u);
    EXPECT_EQ(fira.vertical_variant(9, 1000, 1e6f), 1651u);
    EXPECT_EQ(stix.vertical_variant(1064, 1000, 0), 1064u);
    EXPECT_EQ(stix.vertical_variant(1064, 1000, 1000), 1301u);
    EXPECT_EQ(stix.vertical_variant(1064, 10, 11.8f), 1301u);
    EXPECT_EQ(stix.vertical_variant(1064, 1000, 1e6f), 1312u);
    EXPECT_EQ(stix.vertical_variant(stix.glyph(U'x'), 1000, 5000), stix.glyph(U'x'));
}

TEST(MathFontBuiltin, OutlinesStartWithMoveAndAreFlipped) {
    for (const FontCase& f : kMathFonts) {
        const MathFont font(f.data());
        const std::uint32_t h = font.glyph(U'H');
        const GlyphBounds b = font.bounds(h, 1000);
        // Origin (100, 200) at 1000 points on 1000 units: x + 100, 200 - y.
        const PathData path = font.outline(h, 100, 200, 1000);
        ASSERT_FALSE(path.empty()) << f.name;
        EXPECT_EQ(path.verbs().front(), PathVerb::MoveTo) << f.name;
        EXPECT_EQ(path.verbs().back(), PathVerb::Close) << f.name;
        double xmin = 1e9, xmax = -1e9, ymin = 1e9, ymax = -1e9;
        for (const Point& p : path.points()) {
            xmin = std::min(xmin, p.x), xmax = std::max(xmax, p.x);
            ymin = std::min(ymin, p.y), ymax = std::max(ymax, p.y);
        }
        EXPECT_DOUBLE_EQ(xmin, 100 + b.xmin) << f.name;
        EXPECT_DOUBLE_EQ(xmax, 100 + b.xmax) << f.name;
        EXPECT_DOUBLE_EQ(ymin, 200 - b.ymax) << f.name;  // the top of H is above the origin
        EXPECT_DOUBLE_EQ(ymax, 200 - b.ymin) << f.name;
        EXPECT_LT(ymin, 200 - 600) << f.name;
    }
    // Fira Math is CFF (cubic curves), STIX Two Math is glyf (quadratic).
    const auto has = [](const PathData& p, PathVerb v) {
        return std::find(p.verbs().begin(), p.verbs().end(), v) != p.verbs().end();
    };
    const MathFont fira(fira_math_font());
    const MathFont stix(stix_math_font());
    const PathData fo = fira.outline(fira.glyph(U'o'), 0, 0, 10);
    const PathData so = stix.outline(stix.glyph(U'o'), 0, 0, 10);
    EXPECT_TRUE(has(fo, PathVerb::CubicTo));
    EXPECT_FALSE(has(fo, PathVerb::QuadTo));
    EXPECT_TRUE(has(so, PathVerb::QuadTo));
    EXPECT_FALSE(has(so, PathVerb::CubicTo));
}

TEST(MathFontThreads, OneFaceSharedByThreads) {
    // Every lookup is const: threads sharing one face see the answers a
    // single thread gets (and the thread sanitizer sees no race).
    const MathFont font(stix_math_font());
    const std::uint32_t glyphs[] = {font.glyph(U'x'), font.glyph(U'('), 3319, 3331, font.glyph(U'o')};
    struct Answers {
        std::vector<PathData> outlines;
        std::vector<std::array<float, 4>> boxes;
        std::vector<float> kerns, advances;
        std::vector<std::uint32_t> variants;
        float axis = 0;
        bool operator==(const Answers&) const = default;
    };
    const auto ask = [&] {
        Answers a;
        for (std::uint32_t g : glyphs) {
            a.outlines.push_back(font.outline(g, 1, 2, 12));
            a.boxes.push_back(box(font.bounds(g, 12)));
            a.kerns.push_back(font.math_kern(g, Corner::BottomRight, 3, 12));
            a.advances.push_back(font.advance(g, 12));
            a.variants.push_back(font.vertical_variant(g, 12, 30));
        }
        a.axis = font.constants(12).axis_height;
        return a;
    };
    const Answers want = ask();
    ASSERT_FALSE(want.outlines.front().empty());
    std::vector<Answers> got(4);
    std::vector<std::thread> threads;
    for (Answers& answers : got)
        threads.emplace_back([&] {
            for (int round = 0; round < 20; ++round) answers = ask();
        });
    for (std::thread& t : threads) t.join();
    for (const Answers& answers : got) EXPECT_TRUE(answers == want);
}

}  // namespace
}  // namespace corvanth::math
