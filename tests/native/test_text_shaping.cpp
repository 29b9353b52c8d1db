// Shaping and glyph fallback: run structure, positions and clusters, which
// Python cannot see. Expected advances are the fonts' hmtx values (read with
// fontTools): Liberation Sans 'a' and 'b' 1139, 'x' 1024, alef 1286, bet 1225
// (2048 units per em), 'c' 1024, the space 569; STIX Two Math U+2312 780 (1000 units per
// em).
#include <gtest/gtest.h>

#include <cmath>

#include "builtin_fonts.hpp"
#include "face_cache.hpp"
#include "shaping.hpp"
#include "utf8.hpp"

namespace corvanth {
namespace {

FontData liberation() { return builtin_font(BuiltinFont::LiberationSansRegular); }

std::vector<FontData> fallback_chain() {
    return {fira_math_font(), math_symbol_font(), stix_math_font()};
}

TEST(ShapeText, AdvancesAndPositionsScaleFromFontUnits) {
    // At 2048 points one font unit of Liberation Sans is one point.
    const GlyphRun run = shape_text(liberation(), "ab", 2048.0f);
    ASSERT_EQ(run.glyphs.size(), 2u);
    EXPECT_EQ(run.glyphs[0].advance, 1139.0f);
    EXPECT_EQ(run.glyphs[0].x, 0.0f);
    EXPECT_EQ(run.glyphs[1].x, 1139.0f);
    EXPECT_EQ(run.glyphs[1].y, 0.0f);
    EXPECT_EQ(run.glyphs[0].cluster, 0u);
    EXPECT_EQ(run.glyphs[1].cluster, 1u);
    EXPECT_EQ(run.text, "ab");
    EXPECT_EQ(run.size, 2048.0f);
    EXPECT_EQ(run.font.identity(), liberation().identity());

    const GlyphRun small = shape_text(liberation(), "ab", 10.0f);
    EXPECT_FLOAT_EQ(small.glyphs[1].x, 1139.0f * 10.0f / 2048.0f);
}

TEST(ShapeText, RightToLeftClustersDescend) {
    // alef, bet: two bytes each in UTF-8; visual order puts bet first.
    const GlyphRun run = shape_text(liberation(), "\u05D0\u05D1", 2048.0f);
    ASSERT_EQ(run.glyphs.size(), 2u);
    EXPECT_EQ(run.glyphs[0].cluster, 2u);
    EXPECT_EQ(run.glyphs[1].cluster, 0u);
    EXPECT_EQ(run.glyphs[0].advance, 1225.0f);  // bet
    EXPECT_EQ(run.glyphs[1].x, 1225.0f);
}

TEST(ShapeText, CombiningMarkJoinsTheBaseCluster) {
    // x + COMBINING ACUTE ACCENT + y: the mark's glyph belongs to the cluster
    // of x (byte 0); y starts at byte 3.
    const GlyphRun run = shape_text(liberation(), "x\u0301y", 2048.0f);
    ASSERT_EQ(run.glyphs.size(), 3u);
    EXPECT_EQ(run.glyphs[0].cluster, 0u);
    EXPECT_EQ(run.glyphs[1].cluster, 0u);
    EXPECT_EQ(run.glyphs[2].cluster, 3u);
    EXPECT_EQ(run.glyphs[1].advance, 0.0f);  // a mark takes no room
    EXPECT_EQ(run.glyphs[2].x, 1024.0f);     // y follows x directly
}

TEST(ShapeText, EmptyTextGivesNoGlyphsAndNegativeZeroWidth) {
    const GlyphRun run = shape_text(liberation(), "", 12.0f);
    EXPECT_TRUE(run.glyphs.empty());
    EXPECT_TRUE(std::signbit(total_advance(run)));
}

TEST(ShapeText, InvalidUtf8AndNulDoNotBreakShaping) {
    const std::string text("a\xFF\xC3\0b", 5);
    const GlyphRun run = shape_text(liberation(), text, 10.0f);
    EXPECT_FALSE(run.glyphs.empty());
    for (const PositionedGlyph& g : run.glyphs) EXPECT_LT(g.cluster, text.size());
}

TEST(ShapeText, UnusableFontIsAnInternalError) {
    const FontData garbage{share(Bytes(100, 0x41)), 0};
    EXPECT_THROW(shape_text(garbage, "a", 10.0f), std::runtime_error);
    const FontData beyond_collection{liberation().data, 3};
    EXPECT_THROW(shape_text(beyond_collection, "a", 10.0f), std::runtime_error);
}

TEST(MissingGlyphs, DistinctInOrderWithoutWhitespaceOrControls) {
    const auto missing = missing_glyphs(liberation(), "\u4E00a \t\u4E00\x01\u3000\u2312\u00A0");
    EXPECT_EQ(missing, (std::vector<char32_t>{0x4E00, 0x2312}));
}

TEST(MissingGlyphs, UnparsableFaceLacksEveryDrawableCharacter) {
    const FontData garbage{share(Bytes(64, 0)), 0};
    EXPECT_EQ(missing_glyphs(garbage, "ab a\n"), (std::vector<char32_t>{'a', 'b'}));
}

TEST(WhitespaceAndControls, ExactlyTheListedSets) {
    const std::vector<char32_t> listed = {0x85,   0xA0,   0x1680, 0x2028, 0x2029,
                                          0x202F, 0x205F, 0x3000, 0x20};
    for (char32_t c : listed) EXPECT_TRUE(is_whitespace_or_control(c)) << std::hex << unsigned(c);
    for (char32_t c = 0; c <= 0x1F; ++c) EXPECT_TRUE(is_whitespace_or_control(c));
    for (char32_t c = 0x7F; c <= 0x9F; ++c) EXPECT_TRUE(is_whitespace_or_control(c));
    for (char32_t c = 0x2000; c <= 0x200A; ++c) EXPECT_TRUE(is_whitespace_or_control(c));
    for (char32_t c : {U'a', U'\u00A1', U'\u200B', U'\u180E', U'\uFEFF', U'\u2060', U'\u1681'})
        EXPECT_FALSE(is_whitespace_or_control(c)) << std::hex << unsigned(c);
}

TEST(ShapeWithFallback, FullyCoveredTextIsOneRun) {
    const auto runs = shape_with_fallback(liberation(), fallback_chain(), 10.0f, "abc");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].glyphs.size(), 3u);
}

TEST(ShapeWithFallback, EmptyTextIsOneEmptyRunInThePrimaryFace) {
    const auto runs = shape_with_fallback(liberation(), fallback_chain(), 10.0f, "");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_TRUE(runs[0].glyphs.empty());
    EXPECT_EQ(runs[0].font.identity(), liberation().identity());
}

TEST(ShapeWithFallback, StretchesContinueTheRunningPen) {
    // U+2312 is in neither Liberation Sans, Fira Math nor the symbol subset:
    // only the third fallback face draws it.
    const FontData primary = liberation();
    const auto chain = fallback_chain();
    const auto runs = shape_with_fallback(primary, chain, 2048.0f, "a\u2312b");
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].font.identity(), primary.identity());
    EXPECT_EQ(runs[1].font.identity(), chain[2].identity());
    EXPECT_EQ(runs[2].font.identity(), primary.identity());
    EXPECT_EQ(runs[1].text, "\u2312");
    ASSERT_EQ(runs[1].glyphs.size(), 1u);
    EXPECT_NE(runs[1].glyphs[0].glyph_id, 0);
    EXPECT_EQ(runs[1].glyphs[0].x, 1139.0f);
    const float arc = 780.0f * (2048.0f / 1000.0f);
    EXPECT_FLOAT_EQ(runs[1].glyphs[0].advance, arc);
    EXPECT_FLOAT_EQ(runs[2].glyphs[0].x, 1139.0f + arc);
    // Clusters count from the start of each run's own text.
    for (const GlyphRun& run : runs) EXPECT_EQ(run.glyphs[0].cluster, 0u);
}

TEST(ShapeWithFallback, WhitespaceFollowsThePreviousCharactersFace) {
    // A leading space stays with the primary face; the space after U+203B
    // (drawn by the symbol subset, the second fallback) joins that stretch.
    const auto chain = fallback_chain();
    const auto runs = shape_with_fallback(liberation(), chain, 10.0f, " \u203B x");
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].text, " ");
    EXPECT_EQ(runs[1].text, "\u203B ");
    EXPECT_EQ(runs[1].font.identity(), chain[1].identity());
    EXPECT_EQ(runs[2].text, "x");
    EXPECT_EQ(runs[2].font.identity(), liberation().identity());
}

TEST(ShapeWithFallback, CharacterNoFaceHasStaysInThePrimaryRunAsNotdef) {
    const auto runs = shape_with_fallback(liberation(), fallback_chain(), 10.0f, "a\U0010FFFFb");
    ASSERT_EQ(runs.size(), 1u);
    ASSERT_EQ(runs[0].glyphs.size(), 3u);
    EXPECT_EQ(runs[0].glyphs[1].glyph_id, 0);
}

TEST(ShapeWithFallback, CombiningMarkIsPlacedSeparatelyFromAFallbackBase) {
    // The base comes from a fallback face, the mark from the primary face.
    const auto runs = shape_with_fallback(liberation(), fallback_chain(), 10.0f, "\u2312\u0301");
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].text, "\u2312");
    EXPECT_EQ(runs[1].text, "\u0301");
}

TEST(MissingInChain, FirstFaceThatHasTheCharacterDropsIt) {
    const auto chain = fallback_chain();
    EXPECT_EQ(missing_in_chain(liberation(), chain, "a\u2312\u4E00 \u4E00\U0010FFFF"),
              (std::vector<char32_t>{0x4E00, 0x10FFFF}));
    EXPECT_TRUE(missing_in_chain(liberation(), {}, "abc").empty());
    EXPECT_EQ(missing_in_chain(liberation(), {}, "\u2312"), (std::vector<char32_t>{0x2312}));
}

TEST(Utf8, DecodesAndReplacesInvalidBytes) {
    std::vector<char32_t> decoded;
    for_each_utf8_char(std::string_view("a\xC3\xA9\xE2\x88\x91\xF0\x9F\x98\x80\xC0\xAF\xED\xA0\x80"),
                       [&](const Utf8Char& c) { decoded.push_back(c.code_point); });
    EXPECT_EQ(decoded, (std::vector<char32_t>{'a', 0xE9, 0x2211, 0x1F600, 0xFFFD, 0xFFFD, 0xFFFD,
                                              0xFFFD, 0xFFFD}));
}

}  // namespace
}  // namespace corvanth

namespace corvanth {
namespace {

TEST(ParsedFaceCache, BoundedAndFlushedWholeWhileHandlesStayValid) {
    const FontData kept{share(Bytes(*builtin_font_bytes(BuiltinFont::FiraMath))), 0};
    const std::shared_ptr<const ParsedFace> handle = parsed_face(kept);
    EXPECT_EQ(parsed_face(kept).get(), handle.get());  // a hit gives the same face
    std::vector<FontData> others;
    while (parsed_face_cache_size() < 64) {
        others.push_back(FontData{share(Bytes(*builtin_font_bytes(BuiltinFont::FiraMath))), 0});
        parsed_face(others.back());
    }
    others.push_back(FontData{share(Bytes(*builtin_font_bytes(BuiltinFont::FiraMath))), 0});
    parsed_face(others.back());
    EXPECT_EQ(parsed_face_cache_size(), 1u);
    // The flushed face still shapes through the caller's handle.
    EXPECT_TRUE(handle->usable);
    EXPECT_NE(handle->char_map->glyph_for(U'a'), 0u);
    EXPECT_EQ(handle->units_per_em, 1000);
}

TEST(ParsedFaceCache, FacesOfOneBufferAreKeptApart) {
    const FontData first = liberation();
    const FontData second{first.data, 1};  // not a collection: no face 1
    EXPECT_TRUE(parsed_face(first)->usable);
    EXPECT_FALSE(parsed_face(second)->usable);
}

}  // namespace
}  // namespace corvanth

namespace corvanth {
namespace {

std::uint16_t glyph_of(const FontData& font, char32_t c) {
    hb_codepoint_t glyph = 0;
    hb_font_get_nominal_glyph(parsed_face(font)->font.get(), c, &glyph);
    return static_cast<std::uint16_t>(glyph);
}

TEST(ShapeWithFallback, RunsOfBothDirectionsStandInVisualOrder) {
    // alef bet, a space, "12": a right-to-left line (its first strong letter
    // is Hebrew), so the number stands at the left and the word at the right.
    const auto runs = shape_with_fallback(liberation(), {}, 2048.0f, "\u05D0\u05D1 12");
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].text, "12");
    EXPECT_FALSE(runs[0].right_to_left);
    EXPECT_EQ(runs[0].origin_x, 0.0f);
    EXPECT_EQ(runs[1].text, "\u05D0\u05D1 ");
    EXPECT_TRUE(runs[1].right_to_left);
    EXPECT_EQ(runs[1].origin_x, 2.0f * 1139.0f);  // after two digits
    // Inside the Hebrew run the space comes first and alef last.
    ASSERT_EQ(runs[1].glyphs.size(), 3u);
    EXPECT_EQ(runs[1].glyphs[0].cluster, 4u);
    EXPECT_EQ(runs[1].glyphs[2].cluster, 0u);
    EXPECT_EQ(runs[1].glyphs[2].x, 2.0f * 1139.0f + 569.0f + 1225.0f);  // digits, space, bet
}

TEST(ShapeWithFallback, RightToLeftRunsMirrorBrackets) {
    // "(alef)" in a right-to-left line: the closing parenthesis stands at the
    // left, drawn as an opening one.
    const FontData font = liberation();
    const auto runs = shape_with_fallback(font, {}, 12.0f, "(\u05D0)");
    ASSERT_EQ(runs.size(), 1u);
    ASSERT_EQ(runs[0].glyphs.size(), 3u);
    EXPECT_EQ(runs[0].glyphs[0].cluster, 3u);
    EXPECT_EQ(runs[0].glyphs[0].glyph_id, glyph_of(font, U'('));
    EXPECT_EQ(runs[0].glyphs[2].glyph_id, glyph_of(font, U')'));
}

TEST(ShapeWithFallback, ScriptsOfOneFaceAreShapedApart) {
    // Latin and Greek in the same face: one run each, the space with the
    // script before it.
    const auto runs = shape_with_fallback(liberation(), {}, 10.0f, "ab \u03B1\u03B2");
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].text, "ab ");
    EXPECT_EQ(runs[1].text, "\u03B1\u03B2");
    EXPECT_FLOAT_EQ(runs[1].origin_x, total_advance(runs[0]));
}

TEST(ShapeWithFallback, DirectionControlsStayInTheirRunsAndTakeNoRoom) {
    // Right-to-left override around Latin letters: drawn c, b, a.
    const auto runs = shape_with_fallback(liberation(), {}, 2048.0f, "\u202Eabc\u202C");
    float width = 0;
    std::string order;
    for (const GlyphRun& run : runs) {
        width += total_advance(run);
        for (const PositionedGlyph& glyph : run.glyphs)
            if (glyph.advance > 0) order += run.text[glyph.cluster];
    }
    EXPECT_EQ(order, "cba");
    EXPECT_EQ(width, 1139.0f + 1139.0f + 1024.0f);  // 'a', 'b', 'c'; the controls take none
}

}  // namespace
}  // namespace corvanth
