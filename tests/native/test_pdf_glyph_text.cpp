// The text each glyph of a run extracts as, and the character codes that
// keep a font's Unicode map true for every use: shaped runs that the fonts
// at hand rarely produce (clusters of several glyphs, reordered glyphs,
// glyphs repeated in place), built by hand.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "pdf_glyph_codes.hpp"
#include "pdf_glyph_text.hpp"

namespace corvanth {
namespace {

using pdf::GlyphPlacement;

// A font whose own glyph for a character is its code point minus 0x60
// ('a' is glyph 1), with none for anything outside 'a'..'z'.
std::uint32_t toy_nominal(char32_t c) { return c >= 'a' && c <= 'z' ? c - 0x60 : 0; }

GlyphPlacement at(std::uint16_t glyph, std::uint32_t cluster, double advance = 0.5,
                  double x_offset = 0.0) {
    GlyphPlacement g;
    g.glyph = glyph;
    g.text_begin = cluster;
    g.x_advance = advance;
    g.x_offset = x_offset;
    return g;
}

std::vector<std::string> texts_of(std::string_view text, const std::vector<GlyphPlacement>& run,
                                  bool* replaced = nullptr) {
    const pdf::GlyphTexts t = pdf::glyph_texts(text, run, toy_nominal);
    if (replaced) *replaced = t.needs_replacement;
    return {t.texts.begin(), t.texts.end()};
}

TEST(PdfGlyphText, EachGlyphOfASimpleRunTakesItsCharacter) {
    bool replaced = true;
    EXPECT_EQ(texts_of("abc", {at(1, 0), at(2, 1), at(3, 2)}, &replaced),
              (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_FALSE(replaced);
}

TEST(PdfGlyphText, RightToLeftClustersEndAtTheNextLargerOffset) {
    // Visual order, clusters descending: the last glyph drawn is the first
    // character, not the whole text.
    bool replaced = true;
    EXPECT_EQ(texts_of("ab c", {at(3, 3), at(30, 2), at(2, 1), at(1, 0)}, &replaced),
              (std::vector<std::string>{"c", " ", "b", "a"}));
    EXPECT_FALSE(replaced);
}

TEST(PdfGlyphText, ALigatureTakesItsWholeCluster) {
    bool replaced = true;
    EXPECT_EQ(texts_of("ffix", {at(40, 0), at(24, 3)}, &replaced),
              (std::vector<std::string>{"ffi", "x"}));
    EXPECT_FALSE(replaced);
}

TEST(PdfGlyphText, GlyphsOfOneClusterShareItOutByTheirOwnCharacters) {
    // A precomposed glyph (50) for "e" and an acute, then the font's own
    // glyph for "b" standing in for a second mark: "e\u0301" and "b".
    bool replaced = true;
    EXPECT_EQ(texts_of("e\u0301b", {at(50, 0), at(2, 0, 0.0, -0.3)}, &replaced),
              (std::vector<std::string>{"e\u0301", "b"}));
    EXPECT_FALSE(replaced);
}

TEST(PdfGlyphText, AClusterItsGlyphsCannotShareIsReplaced) {
    // Glyph 9 is nobody's own glyph: the first glyph takes the cluster.
    bool replaced = false;
    EXPECT_EQ(texts_of("ab", {at(1, 0), at(9, 0)}, &replaced),
              (std::vector<std::string>{"ab", ""}));
    EXPECT_TRUE(replaced);
}

TEST(PdfGlyphText, ATextTooLongForOneMapEntryIsReplaced) {
    bool replaced = false;
    EXPECT_EQ(texts_of("abcdefghij", {at(7, 0)}, &replaced), (std::vector<std::string>{""}));
    EXPECT_TRUE(replaced);
    EXPECT_EQ(texts_of("abcdefgh", {at(7, 0)}, &replaced),
              (std::vector<std::string>{"abcdefgh"}));
    EXPECT_FALSE(replaced);
}

TEST(PdfGlyphText, NotdefAndGlyphsRepeatedInPlaceAreReplaced) {
    bool replaced = false;
    texts_of("a\u4e2d", {at(1, 0), at(0, 1)}, &replaced);
    EXPECT_TRUE(replaced);
    // The second "a" drawn where the first was (extractors drop it).
    texts_of("aa", {at(1, 0, 0.0), at(1, 1, 0.0)}, &replaced);
    EXPECT_TRUE(replaced);
    texts_of("aa", {at(1, 0), at(1, 1)}, &replaced);
    EXPECT_FALSE(replaced);
}

TEST(PdfGlyphCodes, AGlyphGetsACodePerTextPastTheGlyphsWhenRemappable) {
    pdf::GlyphCodes codes(100, true);
    EXPECT_EQ(codes.code(0, "\u4e2d"), 0);
    EXPECT_EQ(codes.code(0, "\u6587"), 100);
    EXPECT_EQ(codes.code(0, "\u4e2d"), 0);
    EXPECT_EQ(codes.code(0, "\u6587"), 100);
    EXPECT_EQ(codes.code(7, ""), 7);
    EXPECT_EQ(codes.code(7, "x"), 101);
    EXPECT_FALSE(codes.identity());
    ASSERT_EQ(codes.uses().size(), 4u);
    EXPECT_EQ(codes.uses().at(100).glyph, 0);
    EXPECT_EQ(codes.uses().at(100).text, "\u6587");
}

TEST(PdfGlyphCodes, FixedCodesRefuseASecondText) {
    pdf::GlyphCodes codes(100, false);
    EXPECT_EQ(codes.code(5, "a"), 5);
    EXPECT_EQ(codes.code(5, "b"), std::nullopt);
    EXPECT_TRUE(codes.identity());
}

TEST(PdfGlyphCodes, TheCodeSpaceRunsOut) {
    pdf::GlyphCodes codes(0xFFFF, true);
    EXPECT_EQ(codes.code(3, "a"), 3);
    EXPECT_EQ(codes.code(3, "b"), 0xFFFF);
    EXPECT_EQ(codes.code(3, "c"), std::nullopt);
}

}  // namespace
}  // namespace corvanth
