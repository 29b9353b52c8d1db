// Glyph assembly: the repeat count and the even overlap of lay_out_parts on
// parts written here (expected lengths worked out by hand), its bounds for
// targets no page holds, and MathFont::stretch on a MATH table written byte
// by byte and on STIX Two Math (numbers read from the font with fontTools).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <vector>

#include "builtin_fonts.hpp"
#include "glyph_assembly.hpp"
#include "math_font.hpp"
#include "sfnt_builder.hpp"

namespace corvanth::math {
namespace {

using test::BigEndian;
using test::coverage_glyphs;
using test::tag;
using test::with_children;

// A parenthesis-like assembly: bottom, one extender, top; 50 units of
// minimum overlap.
const std::vector<AssemblyPartRecord> kParen = {
    {1, 0, 200, 1000, false},
    {2, 300, 300, 500, true},
    {3, 200, 0, 1000, false},
};
constexpr double kMinOverlap = 50;

std::vector<std::size_t> records(const PartLayout& layout) {
    std::vector<std::size_t> out;
    for (const PlacedPart& p : layout.parts) out.push_back(p.record);
    return out;
}

std::vector<double> offsets(const PartLayout& layout) {
    std::vector<double> out;
    for (const PlacedPart& p : layout.parts) out.push_back(p.offset);
    return out;
}

TEST(GlyphAssembly, FewestRepeatsThatReachTheTarget) {
    struct Case {
        double target;
        std::vector<std::size_t> want_records;
        double want_length;
    };
    const Case cases[] = {
        // No repeat reaches 2000 - 50; the overlap then grows to the shorter
        // connector (200) when the target asks for less.
        {0, {0, 2}, 1800},
        {1900, {0, 2}, 1900},
        {1950, {0, 2}, 1950},
        // One repeat adds 500 - 50 = 450 at most: up to 2400.
        {1951, {0, 1, 2}, 2100},  // the overlap stops at the connectors' 200
        {2400, {0, 1, 2}, 2400},
        // Two: up to 2850, any target between reached exactly.
        {2401, {0, 1, 1, 2}, 2401},
        {2850, {0, 1, 1, 2}, 2850},
        {2851, {0, 1, 1, 1, 2}, 2851},
    };
    for (const Case& c : cases) {
        const PartLayout layout = lay_out_parts(kParen, kMinOverlap, c.target);
        EXPECT_EQ(records(layout), c.want_records) << c.target;
        EXPECT_NEAR(layout.length, c.want_length, 1e-9) << c.target;
    }
}

TEST(GlyphAssembly, EveryJointOverlapsEqually) {
    // 2401 with two repeats: 3000 of parts, 599 to take off over 3 joints.
    const PartLayout layout = lay_out_parts(kParen, kMinOverlap, 2401);
    const double overlap = 599.0 / 3.0;
    const std::vector<double> want = {0, 1000 - overlap, 1500 - 2 * overlap, 2000 - 3 * overlap};
    const std::vector<double> got = offsets(layout);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-9) << i;
}

TEST(GlyphAssembly, HugeAndUnreadableTargets) {
    const double inf = std::numeric_limits<double>::infinity();
    for (const double target : {1e30, 1e300, inf}) {
        const PartLayout layout = lay_out_parts(kParen, kMinOverlap, target);
        ASSERT_EQ(layout.parts.size(), kMaxRepeatedExtenders + 2) << target;
        // The longest such assembly: every joint at the minimum overlap.
        EXPECT_DOUBLE_EQ(layout.length, 2000 + 500.0 * kMaxRepeatedExtenders -
                                            kMinOverlap * double(kMaxRepeatedExtenders + 1));
    }
    // Two extenders share the cap.
    std::vector<AssemblyPartRecord> brace = {{1, 0, 100, 800, false}, {2, 100, 100, 400, true},
                                             {3, 100, 100, 900, false}, {2, 100, 100, 400, true},
                                             {4, 100, 0, 800, false}};
    EXPECT_EQ(lay_out_parts(brace, 10, 1e30).parts.size(), kMaxRepeatedExtenders + 3);
    // A target that is not a number asks for nothing: no repeat, least overlap.
    const PartLayout nan = lay_out_parts(kParen, kMinOverlap, std::nan(""));
    EXPECT_EQ(records(nan), (std::vector<std::size_t>{0, 2}));
    EXPECT_DOUBLE_EQ(nan.length, 1950);
    for (const double target : {-inf, -1e30, 0.0}) {
        const PartLayout small = lay_out_parts(kParen, kMinOverlap, target);
        EXPECT_EQ(records(small), (std::vector<std::size_t>{0, 2})) << target;
        EXPECT_TRUE(std::isfinite(small.length)) << target;
    }
}

TEST(GlyphAssembly, AssembliesThatCannotGrow) {
    // No parts; no extenders; extenders no longer than the overlap.
    EXPECT_TRUE(lay_out_parts({}, kMinOverlap, 1e6).parts.empty());
    const std::vector<AssemblyPartRecord> fixed = {{1, 0, 100, 1000, false}, {3, 100, 0, 1000, false}};
    const PartLayout two = lay_out_parts(fixed, kMinOverlap, 1e6);
    EXPECT_EQ(records(two), (std::vector<std::size_t>{0, 1}));
    EXPECT_DOUBLE_EQ(two.length, 1950);
    const std::vector<AssemblyPartRecord> thin = {{1, 0, 100, 1000, false}, {2, 40, 40, 40, true},
                                                  {3, 100, 0, 1000, false}};
    EXPECT_EQ(records(lay_out_parts(thin, kMinOverlap, 1e6)), (std::vector<std::size_t>{0, 2}));
    // Connectors shorter than the minimum overlap: the minimum all the same.
    const std::vector<AssemblyPartRecord> short_connectors = {{1, 0, 10, 1000, false},
                                                              {3, 10, 0, 1000, false}};
    EXPECT_DOUBLE_EQ(lay_out_parts(short_connectors, kMinOverlap, 0).length, 1950);
}

TEST(GlyphAssembly, ExtendersAlone) {
    // A bar made of one extender: at least one copy, then as many as needed.
    const std::vector<AssemblyPartRecord> bar = {{5, 800, 800, 900, true}};
    EXPECT_EQ(lay_out_parts(bar, 100, 0).parts.size(), 1u);
    EXPECT_DOUBLE_EQ(lay_out_parts(bar, 100, 0).length, 900);
    // 2000: one copy gives 900, each more adds 800: three copies (2500 at
    // most, 1700 with two), overlapping (2700 - 2000) / 2 = 350 each.
    const PartLayout three = lay_out_parts(bar, 100, 2000);
    EXPECT_EQ(three.parts.size(), 3u);
    EXPECT_DOUBLE_EQ(three.length, 2000);
}

// ---- MathFont::stretch on a written MATH table -----------------------------

// A MathGlyphConstruction: variants (glyph, advance measurement) and an
// assembly (italics correction, parts), or none when `parts` is empty.
Bytes construction(std::initializer_list<std::pair<int, int>> variants,
                   const std::vector<AssemblyPartRecord>& parts, int italic = 0,
                   int claimed_parts = -1) {
    BigEndian head;
    head.u16(0).u16(std::uint32_t(variants.size()));
    for (const auto& [glyph, advance] : variants) head.u16(glyph).u16(advance);
    if (parts.empty()) return head.bytes;
    BigEndian assembly;
    assembly.i16(italic).u16(0).u16(claimed_parts >= 0 ? std::uint32_t(claimed_parts) : std::uint32_t(parts.size()));
    for (const AssemblyPartRecord& p : parts)
        assembly.u16(p.glyph).u16(p.start_connector).u16(p.end_connector).u16(p.full_advance).u16(p.extender ? 1 : 0);
    return with_children(head.bytes, {{0, assembly.bytes}});
}

// MathVariants, minimum overlap 50: vertical constructions for glyph 2
// (variants 2: 500, 7: 1500, and the parenthesis assembly of glyphs 1, 2,
// 3) and glyph 9 (whose assembly claims more parts than it holds);
// horizontal for glyph 4 (no variants, the same assembly).
Bytes variants_table() {
    BigEndian head;
    head.u16(50).u16(0).u16(0).u16(2).u16(1).u16(0).u16(0).u16(0);
    return with_children(head.bytes, {
                                         {2, coverage_glyphs({2, 9})},
                                         {4, coverage_glyphs({4})},
                                         {10, construction({{2, 500}, {7, 1500}}, kParen, 33)},
                                         {12, construction({{9, 700}}, kParen, 0, 40)},
                                         {14, construction({}, kParen)},
                                     });
}

FontData written_font() {
    BigEndian math;
    math.u16(1).u16(0).u16(0).u16(0).u16(0);
    auto tables = test::base_tables(1000);
    tables[tag("maxp")] = BigEndian().u32(0x00005000).u16(20).bytes;
    tables[tag("MATH")] = with_children(math.bytes, {{8, variants_table()}});
    return test::font_from(tables);
}

TEST(MathFontStretch, VariantWhenOneSufficesElseTheAssembly) {
    const MathFont font(written_font());
    ASSERT_TRUE(font.has_math());
    // A variant that suffices is the answer, exactly as vertical_variant's.
    for (const float target : {0.0f, 500.0f, 501.0f, 1500.0f}) {
        const StretchedGlyph s = font.stretch(2, StretchAxis::Vertical, 1000, target);
        EXPECT_TRUE(s.parts.empty()) << target;
        EXPECT_EQ(s.glyph, font.vertical_variant(2, 1000, target)) << target;
    }
    // Past the largest variant: the parts, offsets scaled to the size (10
    // points on 1000 units), the assembly's italics correction.
    const StretchedGlyph s = font.stretch(2, StretchAxis::Vertical, 10, 24.01f);
    ASSERT_EQ(s.parts.size(), 4u);
    const std::uint32_t want_glyphs[] = {1, 2, 2, 3};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(s.parts[i].glyph, want_glyphs[i]);
    EXPECT_NEAR(s.length, 24.01f, 1e-4);
    EXPECT_FLOAT_EQ(s.parts[0].offset, 0);
    EXPECT_NEAR(s.parts[3].offset, s.length - 10.0f, 1e-4);
    EXPECT_FLOAT_EQ(s.italic, 0.33f);
    // Horizontal constructions are their own: glyph 4 only grows sideways,
    // and without variants its assembly is the answer once the target
    // passes the glyph's own ink (none here).
    EXPECT_TRUE(font.has_construction(4, StretchAxis::Horizontal));
    EXPECT_FALSE(font.has_construction(4, StretchAxis::Vertical));
    EXPECT_FALSE(font.has_construction(2, StretchAxis::Horizontal));
    EXPECT_EQ(font.stretch(4, StretchAxis::Horizontal, 1000, 3000).parts.size(), 5u);
    EXPECT_TRUE(font.stretch(4, StretchAxis::Vertical, 1000, 3000).parts.empty());
    // An assembly whose parts do not fit in the table counts as none.
    const StretchedGlyph bad = font.stretch(9, StretchAxis::Vertical, 1000, 5000);
    EXPECT_TRUE(bad.parts.empty());
    EXPECT_EQ(bad.glyph, 9u);
}

TEST(MathFontStretch, StixParenthesis) {
    // STIX Two Math "(" (glyph 1064): largest variant 3821 units; assembly
    // uni239D (1273, end 250), uni239C (1252, extender, 1000 and 1000),
    // uni239B (1273, start 250); minConnectorOverlap 100. For 5000 units:
    // two fixed parts reach 2446, each repeat 1152 more: three repeats,
    // 6302 units of parts, every joint at the 250 the end parts allow.
    const MathFont stix(stix_math_font());
    const std::uint32_t paren = stix.glyph(U'(');
    const StretchedGlyph s = stix.stretch(paren, StretchAxis::Vertical, 1000, 5000);
    ASSERT_EQ(s.parts.size(), 5u);
    const std::uint32_t bottom = stix.glyph(U'\u239D'), middle = stix.glyph(U'\u239C'), top = stix.glyph(U'\u239B');
    const std::uint32_t want[] = {bottom, middle, middle, middle, top};
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(s.parts[i].glyph, want[i]) << i;
    const float want_offsets[] = {0, 1023, 2025, 3027, 4029};
    for (std::size_t i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(s.parts[i].offset, want_offsets[i]) << i;
    EXPECT_FLOAT_EQ(s.length, 5302);
    // 3821 units suffice as a variant.
    EXPECT_TRUE(stix.stretch(paren, StretchAxis::Vertical, 1000, 3821).parts.empty());
}

}  // namespace
}  // namespace corvanth::math
