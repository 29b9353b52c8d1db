// Colormapped images: norm, pixel order, field values and the kept LUT.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "colormapped.hpp"

namespace corvanth {
namespace {

// Entry i is (i, 255 - i, 7, 200), so a pixel tells which entry it came from.
Bytes test_lut(std::size_t size = 1024) {
    // 1024 bytes hold all 256 entries. At 1023 the loop stops before entry 255, leaving its bytes
    // zero. At 2048 the second half stays zero.
    Bytes lut(size, 0);
    for (std::size_t i = 0; i < 256 && 4 * i + 3 < size; ++i) {
        lut[4 * i] = std::uint8_t(i);
        lut[4 * i + 1] = std::uint8_t(255 - i);
        lut[4 * i + 2] = 7;
        lut[4 * i + 3] = 200;
    }
    return lut;
}

// The LUT entry each pixel shows, or -1 for transparent black.
std::vector<int> entries(const ImageNode& node) {
    std::vector<int> out;
    const Bytes& px = *node.image.rgba;
    for (std::size_t i = 0; i + 3 < px.size(); i += 4) {
        // No entry is all zero (entry 0 is 0, 255, 7, 200), so an all-zero pixel can only be
        // transparent.
        if (px[i] == 0 && px[i + 1] == 0 && px[i + 2] == 0 && px[i + 3] == 0) {
            out.push_back(-1);
            continue;
        }
        // The other three channels must match the entry that the red channel names.
        EXPECT_EQ(px[i + 1], 255 - px[i]);
        EXPECT_EQ(px[i + 2], 7);
        EXPECT_EQ(px[i + 3], 200);
        out.push_back(px[i]);
    }
    return out;
}

ImageNode image(const std::vector<double>& values, std::uint32_t w, std::uint32_t h, double vmin,
                double vmax, const char* norm = "linear", bool origin_upper = true,
                bool flip_x = false) {
    // Fields in order: width, height, vmin, vmax, norm, origin_upper, flip_x.
    ColormappedImage image{w, h, vmin, vmax, norm, origin_upper, flip_x};
    Result<ImageNode> node = build_colormapped_image(values, test_lut(), image, {0, 0, 10, 10});
    EXPECT_TRUE(node.ok());
    return node.ok() ? *node : ImageNode{};
}

TEST(ColormappedImage, TwoByTwoCornersAndOrientation) {
    const std::vector<double> field{0, 1, 2, 3};  // [[0, 1], [2, 3]]
    // Linear t = v / 3 gives entries 0, 85, 170, 255. A lower origin swaps the rows, flip_x
    // mirrors the columns, and both together reverse all four.
    EXPECT_EQ(entries(image(field, 2, 2, 0, 3)), (std::vector<int>{0, 85, 170, 255}));
    EXPECT_EQ(entries(image(field, 2, 2, 0, 3, "linear", false)),
              (std::vector<int>{170, 255, 0, 85}));
    EXPECT_EQ(entries(image(field, 2, 2, 0, 3, "linear", true, true)),
              (std::vector<int>{85, 0, 255, 170}));
    EXPECT_EQ(entries(image(field, 2, 2, 0, 3, "linear", false, true)),
              (std::vector<int>{255, 170, 85, 0}));
}

TEST(ColormappedImage, NonSquarePixelOrder) {
    // 3 wide, 2 high: rows [0, 1, 2] and [3, 4, 5] of data, vmin 0, vmax 5.
    const std::vector<double> field{0, 1, 2, 3, 4, 5};
    // t = v / 5, entry = round(255 t): 0, 51, 102, 153, 204, 255.
    EXPECT_EQ(entries(image(field, 3, 2, 0, 5, "linear", false, true)),
              (std::vector<int>{255, 204, 153, 102, 51, 0}));
}

TEST(ColormappedImage, FieldHoldsTheNormalisedValuesInPixelOrder) {
    const ImageNode node = image({0, 1, 2, 3}, 2, 2, 0, 3, "linear", false);
    ASSERT_TRUE(node.image.field.has_value());
    const Floats& f = *node.image.field->values;
    // Rows are swapped as in the pixels: values 2, 3, 0, 1 divided by 3.
    EXPECT_EQ(f, (Floats{float(2.0 / 3.0), 1.0f, 0.0f, float(1.0 / 3.0)}));
    EXPECT_EQ(*node.image.field->lut, test_lut());
    EXPECT_EQ(node.image.width, 2u);
    EXPECT_EQ(node.image.height, 2u);
}

TEST(ColormappedImage, ValuesOutsideTheRangeClamp) {
    const ImageNode node = image({-5, 0.5, 1, 99}, 4, 1, 0, 1);
    // -5 clamps to 0. 0.5 gives 127.5, rounded away from zero to 128. 99 clamps to 1, giving 255.
    EXPECT_EQ(entries(node), (std::vector<int>{0, 128, 255, 255}));
    EXPECT_EQ(*node.image.field->values, (Floats{0.0f, 0.5f, 1.0f, 1.0f}));
}

TEST(ColormappedImage, NonFiniteValuesAreTransparentWithNaNField) {
    const ImageNode node = image({NAN, 1, INFINITY, -INFINITY}, 2, 2, 0, 3);
    // NaN and both infinities are transparent; 1 gives t = 1/3, entry 85.
    EXPECT_EQ(entries(node), (std::vector<int>{-1, 85, -1, -1}));
    const Floats& f = *node.image.field->values;
    EXPECT_TRUE(std::isnan(f[0]) && std::isnan(f[2]) && std::isnan(f[3]));
    EXPECT_EQ(f[1], float(1.0 / 3.0));
}

TEST(ColormappedImage, EqualOrReversedRangeUsesSpanOne) {
    // With vmin equal to vmax, lo is 2 and span 1: 2.5 gives 0.5, entry 128, and 10 clamps to 255.
    EXPECT_EQ(entries(image({2, 2.5, 3, 10}, 4, 1, 2, 2)), (std::vector<int>{0, 128, 255, 255}));
    // Reversed: lo = 3, span 1: never flipped.
    EXPECT_EQ(entries(image({3, 3.5, 4, 0}, 4, 1, 3, 1)), (std::vector<int>{0, 128, 255, 0}));
    // A NaN bound makes the ordering test fail, so the span also falls back to 1.
    const ColorMapper nan_range = ColorMapper::make("linear", NAN, 5);
    EXPECT_EQ(nan_range.span, 1.0);
}

TEST(ColormappedImage, LogNormWithNonPositiveVmin) {
    // lo = log10(0) is NaN: positive values get entry 0 with a NaN field.
    const ImageNode node = image({10, 0, -1, 100}, 4, 1, 0, 100, "log");
    // Positive values reach entry 0 because their field is NaN and lut_index maps NaN to 0. The
    // logs of 0 and -1 are not finite, so those pixels are transparent.
    EXPECT_EQ(entries(node), (std::vector<int>{0, -1, -1, 0}));
    for (float v : *node.image.field->values) EXPECT_TRUE(std::isnan(v));
}

TEST(ColormappedImage, LogAndSymlogNorms) {
    // log10: 0, 1, 2 between vmin 1 and vmax 100.
    EXPECT_EQ(entries(image({1, 10, 100}, 3, 1, 1, 100, "log")), (std::vector<int>{0, 128, 255}));
    // symlog with threshold 1: +-10 map to +-(1 + 10/9), 0 to 0: halfway.
    EXPECT_EQ(entries(image({-10, 0, 10}, 3, 1, -10, 10, "symlog")),
              (std::vector<int>{0, 128, 255}));
    // An unknown norm is linear.
    EXPECT_EQ(entries(image({1, 10, 100}, 3, 1, 0, 100, "Log")), (std::vector<int>{3, 26, 255}));
}

TEST(ColormappedImage, RectangleIsNormalisedAndPixelsUntouched) {
    ColormappedImage image{2, 1, 0, 1, "linear", true, false};
    // The rectangle is x, y, width, height. A negative extent moves the start back: x runs 10 - 4
    // to 10, and y runs 20 - 6 to 20.
    Result<ImageNode> node = build_colormapped_image(std::vector<double>{0, 1}, test_lut(), image,
                                                     {10, 20, -4, -6});
    ASSERT_TRUE(node.ok());
    EXPECT_EQ(node->x0, 6);
    EXPECT_EQ(node->x1, 10);
    EXPECT_EQ(node->y0, 14);
    EXPECT_EQ(node->y1, 20);
    EXPECT_EQ(entries(*node), (std::vector<int>{0, 255}));
}

TEST(ColormappedImage, ShortInputsAreErrorsNamingTheArgument) {
    ColormappedImage image{2, 2, 0, 1, "linear", true, false};
    Result<ImageNode> few = build_colormapped_image(std::vector<double>{0, 1, 2}, test_lut(),
                                                    image, {0, 0, 1, 1});
    ASSERT_FALSE(few.ok());
    // rfind at position 0 returns 0 only when the message starts with the prefix.
    EXPECT_EQ(few.error().rfind("argument 'values': ", 0), 0u) << few.error();
    // 1023 bytes is one short of 256 four-byte entries.
    Result<ImageNode> short_lut = build_colormapped_image(std::vector<double>{0, 1, 2, 3},
                                                          test_lut(1023), image, {0, 0, 1, 1});
    ASSERT_FALSE(short_lut.ok());
    EXPECT_EQ(short_lut.error().rfind("argument 'lut': ", 0), 0u) << short_lut.error();
}

TEST(ColormappedImage, ExtraValuesAndLutBytesAreIgnored) {
    ColormappedImage image{1, 1, 0, 1, "linear", true, false};
    Result<ImageNode> node = build_colormapped_image(std::vector<double>{1, 0, 0}, test_lut(2048),
                                                     image, {0, 0, 1, 1});
    ASSERT_TRUE(node.ok());
    EXPECT_EQ(entries(*node), (std::vector<int>{255}));
    // The kept LUT is cut to 1024 bytes, and only the first value is used, so 1 gives entry 255.
    EXPECT_EQ(node->image.field->lut->size(), 1024u);
}

// Images larger than the blocks the pixels are coloured in, with odd sizes
// so that blocks start mid-row, against the rules applied pixel by pixel.
TEST(ColormappedImage, LargeImagesMatchThePixelByPixelRules) {
    std::mt19937_64 rng(17);
    std::uniform_real_distribution<double> value(-0.5, 3.5);
    using Size = std::pair<std::uint32_t, std::uint32_t>;
    for (const auto& [w, h] : {Size{37, 29}, Size{1, 700}, Size{1300, 2}}) {
        // Three values past w × h check that the tail is ignored.
        std::vector<double> values(std::size_t(w) * h + 3);
        for (double& v : values) v = value(rng);
        values[5] = NAN;
        values[17] = INFINITY;
        values[std::size_t(w) * h - 1] = -INFINITY;
        values[values.size() / 2] = 0.0;  // not positive: missing on a log norm
        // The same norm string is given to the builder and to ScaleFn::parse, so the reference
        // uses the same scale.
        for (const char* norm : {"linear", "log", "logit", "symlog:0.5"}) {
            for (bool origin_upper : {true, false}) {
                for (bool flip_x : {false, true}) {
                    ColormappedImage image{w, h, 0.25, 3.0, norm, origin_upper, flip_x};
                    Result<ImageNode> node =
                        build_colormapped_image(values, test_lut(), image, {0, 0, 1, 1});
                    ASSERT_TRUE(node.ok());
                    const Bytes& px = *node->image.rgba;
                    const Floats& field = *node->image.field->values;
                    ASSERT_EQ(px.size(), std::size_t(w) * h * 4);
                    ASSERT_EQ(field.size(), std::size_t(w) * h);
                    const ScaleFn f = ScaleFn::parse(norm);
                    const double lo = f(0.25), hi = f(3.0);
                    // The same span fallback as the builder: 1 when lo is not below hi.
                    const double span = lo < hi ? hi - lo : 1.0;
                    for (std::size_t r = 0; r < h; ++r) {
                        for (std::size_t c = 0; c < w; ++c) {
                            // The source row is reversed for a lower origin, and the source column
                            // is mirrored for flip_x.
                            const std::size_t sr = origin_upper ? r : h - 1 - r;
                            const std::size_t sc = flip_x ? w - 1 - c : c;
                            const double s = f(values[sr * w + sc]);
                            const std::size_t o = r * w + c;
                            if (!std::isfinite(s)) {
                                for (int ch = 0; ch < 4; ++ch) ASSERT_EQ(px[4 * o + ch], 0);
                                ASSERT_TRUE(std::isnan(field[o]));
                                continue;
                            }
                            double t = (s - lo) / span;
                            // Clamped in double, then narrowed. memcmp compares bits, so the field
                            // must match this exact float, sign of zero included.
                            const float tf = t < 0.0 ? 0.0f : t > 1.0 ? 1.0f : float(t);
                            ASSERT_EQ(std::memcmp(&field[o], &tf, sizeof tf), 0)
                                << norm << " " << o;
                            // The reference pixel comes from the same float t that the field
                            // holds.
                            const std::uint32_t entry = lut_index(tf);
                            ASSERT_EQ(px[4 * o], entry) << norm << " " << o;
                            ASSERT_EQ(px[4 * o + 1], 255 - entry);
                            ASSERT_EQ(px[4 * o + 3], 200);
                        }
                    }
                }
            }
        }
    }
}

TEST(ColormappedImage, EmptySizesGiveAnEmptyImage) {
    ColormappedImage image{0, 5, 0, 1, "linear", true, false};
    // A width of 0 needs no values, so an empty vector is accepted and both outputs are empty.
    Result<ImageNode> node =
        build_colormapped_image(std::vector<double>{}, test_lut(), image, {0, 0, 1, 1});
    ASSERT_TRUE(node.ok());
    EXPECT_TRUE(node->image.rgba->empty());
    EXPECT_TRUE(node->image.field->values->empty());
}

}  // namespace
}  // namespace corvanth

namespace corvanth {
namespace {

// The LUT index rule: 255 t in single precision, halves away from zero.
std::uint32_t reference_index(float t) {
    // Scaled in single precision. NaN, zero and negatives give 0, std::round sends halves away
    // from zero, and anything at or past 255, infinity included, is capped.
    const float scaled = t * 255.0f;
    if (std::isnan(scaled) || scaled <= 0.0f) return 0;
    const float rounded = std::round(scaled);
    return rounded >= 255.0f ? 255u : std::uint32_t(rounded);
}

TEST(LutIndex, MatchesHalvesAwayRoundingEverywhere) {
    // The float product may land just off 0.5, so the expected value comes from the reference
    // rather than a literal.
    EXPECT_EQ(lut_index(0.5f / 255.0f), reference_index(0.5f / 255.0f));
    EXPECT_EQ(lut_index(1.0f / 3.0f), 85u);
    EXPECT_EQ(lut_index(2.0f / 3.0f), 170u);
    EXPECT_EQ(lut_index(1.0f), 255u);
    EXPECT_EQ(lut_index(2.0f), 255u);
    EXPECT_EQ(lut_index(-0.5f), 0u);
    EXPECT_EQ(lut_index(NAN), 0u);
    EXPECT_EQ(lut_index(INFINITY), 255u);
    // Every value near each half-way point, and a fine sweep of [0, 1].
    for (int k = 0; k <= 256; ++k) {
        // 64 steps of one float up and down from each (k + 0.5) / 255. With k up to 256 the sweep
        // also passes t = 1.
        float t = (k + 0.5f) / 255.0f;
        for (int i = 0; i < 64; ++i, t = std::nextafter(t, 2.0f))
            ASSERT_EQ(lut_index(t), reference_index(t)) << t;
        t = (k + 0.5f) / 255.0f;
        for (int i = 0; i < 64; ++i, t = std::nextafter(t, -1.0f))
            ASSERT_EQ(lut_index(t), reference_index(t)) << t;
    }
    // 2^20 + 1 evenly spaced points, with 0 and 1 included.
    for (int i = 0; i <= 1 << 20; ++i) {
        const float t = float(i) / float(1 << 20);
        ASSERT_EQ(lut_index(t), reference_index(t)) << t;
    }
}

TEST(LutIndex, MatchesHalvesAwayRoundingForEveryKindOfFloat) {
    // The pixel loops use the rule on any float, not only on [0, 1].
    for (float t : {0.0f, -0.0f, 1.0f, -1.0f, 2.0f, float(NAN), float(INFINITY), float(-INFINITY),
                    254.5f / 255.0f, 1e-45f, 3e38f})
        EXPECT_EQ(lut_index(t), reference_index(t)) << t;
    // A stride through all bit patterns (every sign, exponent and NaN kind).
    for (std::uint64_t bits = 0; bits <= 0xFFFFFFFFull; bits += 65537) {
        const auto b = std::uint32_t(bits);
        float t;
        // memcpy reads the bit pattern as a float without breaking aliasing rules.
        std::memcpy(&t, &b, sizeof t);
        ASSERT_EQ(lut_index(t), reference_index(t)) << std::hexfloat << t;
    }
}

}  // namespace
}  // namespace corvanth
