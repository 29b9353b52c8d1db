// Internal rules of the SVG writer the Python surface cannot reach: base64
// padding on every tail length, the embedded-size rule at its extremes, the
// spelling of non-finite numbers, the plain PNG writer's chunk sequence and
// text that is not UTF-8 (the binding only ever passes UTF-8).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "base64.hpp"
#include "png_plain.hpp"
#include "export_svg.hpp"
#include "svg_escape.hpp"
#include "svg_image.hpp"
#include "svg_number.hpp"
#include "text_calls.hpp"

namespace corvanth {
namespace {

std::string encode(const std::string& text) {
    std::string out = "prefix:";
    codec::append_base64(out, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    return out;
}

TEST(Base64, PublishedVectorsWithEveryPadding) {
    // The test vectors of RFC 4648, section 10.
    EXPECT_EQ(encode(""), "prefix:");
    EXPECT_EQ(encode("f"), "prefix:Zg==");
    EXPECT_EQ(encode("fo"), "prefix:Zm8=");
    EXPECT_EQ(encode("foo"), "prefix:Zm9v");
    EXPECT_EQ(encode("foob"), "prefix:Zm9vYg==");
    EXPECT_EQ(encode("fooba"), "prefix:Zm9vYmE=");
    EXPECT_EQ(encode("foobar"), "prefix:Zm9vYmFy");
    EXPECT_EQ(encode("\xfb\xff\xbf"), "prefix:+/+/");
    for (std::size_t n = 0; n < 10; ++n) EXPECT_EQ(codec::base64_length(n), (n + 2) / 3 * 4);
}

TEST(EmbeddedSize, PartExamplesAndExtremes) {
    const Affine identity;
    using corvanth::PixelSize;
    EXPECT_EQ(embedded_size(10, 10, 100, 100, identity, 200), (PixelSize{278, 278}));
    EXPECT_EQ(embedded_size(200, 200, 100, 100, identity, 200), (PixelSize{200, 200}));
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Targets that are not finite or not positive keep the source.
    EXPECT_FALSE(embedded_size(10, 10, 100, 100, Affine{inf, 0, 0, 1, 0, 0}, 200));
    EXPECT_FALSE(embedded_size(10, 10, nan, 100, identity, 200));
    EXPECT_FALSE(embedded_size(0, 10, 100, 100, identity, 200));
    EXPECT_FALSE(embedded_size(10, 10, 0, 100, identity, 200));
    // Huge but finite: the 16-megapixel cap, and no side beyond it.
    const auto huge = embedded_size(10, 10, 1e300, 1e300, identity, 200);
    ASSERT_TRUE(huge);
    EXPECT_LE(double(huge->width) * huge->height, 16e6 * 1.001);
    const auto sliver = embedded_size(10, 10, 1e-300, 1e300, identity, 200);
    ASSERT_TRUE(sliver);
    EXPECT_EQ(*sliver, (PixelSize{1, 16'000'000}));
}

TEST(F3, NonFiniteValuesAreSpelledOut) {
    // The writer leaves out nodes with such coordinates; the format still
    // has a spelling for them.
    for (const auto& [value, text] : std::vector<std::pair<double, std::string>>{
             {std::numeric_limits<double>::quiet_NaN(), "NaN"},
             {std::numeric_limits<double>::infinity(), "inf"},
             {-std::numeric_limits<double>::infinity(), "-inf"}}) {
        std::string out;
        svg::append_f3(out, value);
        EXPECT_EQ(out, text);
    }
}

TEST(PlainPng, OnlyHeaderDataAndEnd) {
    const Bytes pixels(3 * 2 * 4, 0x80);
    Result<Bytes> png = codec::encode_png_plain({pixels.data(), pixels.size(), 3, 2});
    ASSERT_TRUE(png);
    // Signature, IHDR (25 bytes), then IDAT, and the 12-byte IEND last.
    ASSERT_GT(png->size(), 8u + 25 + 12 + 12);
    EXPECT_EQ(std::string(png->begin() + 12, png->begin() + 16), "IHDR");
    EXPECT_EQ(std::string(png->begin() + 37, png->begin() + 41), "IDAT");
    EXPECT_EQ(std::string(png->end() - 8, png->end() - 4), "IEND");
    EXPECT_FALSE(codec::encode_png_plain({pixels.data(), pixels.size() - 1, 3, 2}));
}

}  // namespace
}  // namespace corvanth

namespace corvanth {
namespace {

TEST(SvgEscape, BytesThatStartNoCharacterBecomeReplacementCharacters) {
    const std::string fffd = "\xEF\xBF\xBD";
    for (const auto& [text, expected] : std::vector<std::pair<std::string, std::string>>{
             {"a\xFF" "b", "a" + fffd + "b"},
             {"\xED\xA0\x80", fffd + fffd + fffd},          // an encoded surrogate
             {"\xC0\xAF", fffd + fffd},                      // an overlong form
             {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},  // past U+10FFFF
             {"x\xC3", "x" + fffd},                           // cut short
             {"\xC3\xA9<\xE2\x82\xAC&", "\xC3\xA9&lt;\xE2\x82\xAC&amp;"},
             {"\xEF\xBF\xBE|\x01", "|"},                     // never written at all
         }) {
        std::string out;
        svg::append_escaped_text(out, text);
        EXPECT_EQ(out, expected) << text;
    }
}

TEST(SvgEscape, TextNodeOfBrokenUtf8GivesUtf8Document) {
    Scene scene;
    scene.width = 100;
    scene.height = 40;
    push_node(scene, build_text_node(5, 30, "ok \xFF\xED\xBF\xBF", 12, Color{0, 0, 0, 255},
                                     "body"));
    const std::string svg = svg::scene_to_svg(scene, 72);
    EXPECT_EQ(svg.find('\xFF'), std::string::npos);
    EXPECT_EQ(svg.find("\xED\xBF"), std::string::npos);
    // Four bytes that start no character (the lead of an encoded surrogate
    // and three stray continuation bytes): four replacement characters.
    const std::string fffd = "\xEF\xBF\xBD";
    EXPECT_NE(svg.find(">" + fffd + fffd + fffd + fffd + "</text>"), std::string::npos) << svg;
}

}  // namespace
}  // namespace corvanth
