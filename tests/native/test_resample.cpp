// Box-filter taps and image resampling, plain and colormapped.
#include <gtest/gtest.h>

#include <cmath>

#include "image.hpp"

using namespace corvanth;

namespace {

std::vector<std::pair<std::uint32_t, float>> taps_of(const AxisTaps& t, std::size_t j) {
    std::vector<std::pair<std::uint32_t, float>> out;
    for (auto k = t.offsets[j]; k < t.offsets[j + 1]; ++k)
        out.emplace_back(t.taps[k].index, t.taps[k].weight);
    return out;
}

ImageData rgba_image(std::uint32_t w, std::uint32_t h, Bytes pixels) {
    ImageData img;
    img.width = w;
    img.height = h;
    img.rgba = share(std::move(pixels));
    return img;
}

// A LUT whose entry i is (i, 255 - i, 0, 200).
SharedBytes ramp_lut() {
    // 256 entries of 4 bytes each. Entry i starts at byte 4 * i.
    Bytes lut(1024);
    for (int i = 0; i < 256; ++i) {
        lut[4 * i] = std::uint8_t(i);
        lut[4 * i + 1] = std::uint8_t(255 - i);
        lut[4 * i + 2] = 0;
        lut[4 * i + 3] = 200;
    }
    return share(std::move(lut));
}

}  // namespace

TEST(BoxFilter, HalvingAveragesPairs) {
    // Each of the 2 destination pixels spans exactly 2 source pixels, so each source pixel gets
    // half the weight.
    AxisTaps t = box_filter(4, 2);
    ASSERT_EQ(t.offsets.size(), 3u);
    auto d0 = taps_of(t, 0);
    ASSERT_EQ(d0.size(), 2u);
    EXPECT_EQ(d0[0].first, 0u);
    EXPECT_FLOAT_EQ(d0[0].second, 0.5f);
    EXPECT_EQ(d0[1].first, 1u);
    EXPECT_FLOAT_EQ(d0[1].second, 0.5f);
}

TEST(BoxFilter, DoublingTakesTheSourcePixelEachLiesIn) {
    // Each destination spans half a source pixel, so it takes one tap of weight 1. For example, j
    // = 3 reads source 3 / 2 = 1.
    AxisTaps t = box_filter(2, 4);
    for (std::size_t j = 0; j < 4; ++j) {
        auto d = taps_of(t, j);
        ASSERT_EQ(d.size(), 1u);
        EXPECT_EQ(d[0].first, j / 2);
        EXPECT_FLOAT_EQ(d[0].second, 1.0f);
    }
}

TEST(BoxFilter, ThreeToTwoWeighsByOverlap) {
    // Each destination spans 1.5 source pixels. Destination 0 covers [0, 1.5): all of pixel 0 and
    // half of pixel 1. Dividing by 1.5 gives 2/3 and 1/3. Destination 1 mirrors this over pixels 1
    // and 2.
    AxisTaps t = box_filter(3, 2);
    auto d0 = taps_of(t, 0);
    ASSERT_EQ(d0.size(), 2u);
    EXPECT_NEAR(d0[0].second, 2.0 / 3.0, 1e-6);
    EXPECT_NEAR(d0[1].second, 1.0 / 3.0, 1e-6);
    auto d1 = taps_of(t, 1);
    ASSERT_EQ(d1.size(), 2u);
    EXPECT_EQ(d1[0].first, 1u);
    EXPECT_NEAR(d1[0].second, 1.0 / 3.0, 1e-6);
    EXPECT_EQ(d1[1].first, 2u);
}

TEST(BoxFilter, WeightsSumToOne) {
    // The cases cover shrinking, growing, a large ratio and a single source pixel. Every tap index
    // must also stay inside the source.
    for (auto [s, d] : {std::pair{7u, 3u}, {3u, 7u}, {1000u, 13u}, {1u, 5u}}) {
        AxisTaps t = box_filter(s, d);
        for (std::size_t j = 0; j < d; ++j) {
            float sum = 0;
            for (auto& [index, weight] : taps_of(t, j)) {
                EXPECT_LT(index, s);
                sum += weight;
            }
            EXPECT_NEAR(sum, 1.0f, 1e-5) << s << "->" << d << " at " << j;
        }
    }
}

TEST(ResampleRgba, FullyTransparentStaysTransparent) {
    // 4 x 4 pixels of 4 zero bytes is 64. The 2 x 3 output is 24 bytes.
    ImageData src = rgba_image(4, 4, Bytes(64, 0));
    ImageData out = src.resampled_to(2, 3);
    EXPECT_EQ(out.width, 2u);
    EXPECT_EQ(out.height, 3u);
    EXPECT_EQ(*out.rgba, Bytes(24, 0));
}

TEST(ResampleRgba, PremultipliedAveragingKeepsPureColour) {
    // One opaque red pixel among three transparent (but green) ones.
    Bytes px = {255, 0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0};
    // Averaging stored colour directly would pull green in from the three transparent pixels. The
    // expected red 255 and green 0 show that each pixel's colour counts in proportion to its
    // alpha.
    ImageData out = rgba_image(2, 2, px).resampled_to(1, 1);
    ASSERT_EQ(out.rgba->size(), 4u);
    EXPECT_EQ((*out.rgba)[0], 255);
    EXPECT_EQ((*out.rgba)[1], 0);
    EXPECT_EQ((*out.rgba)[2], 0);
    EXPECT_EQ((*out.rgba)[3], 64);  // 255 / 4 + 0.5 truncated
    // A source with no field gives an output with no field.
    EXPECT_FALSE(out.field.has_value());
}

TEST(ResampleRgba, BothPassOrdersGiveTheSameColours) {
    // Wide-to-tall and tall-to-wide shapes take different pass orders; a
    // uniform image must come out uniform either way.
    Bytes px(6 * 2 * 4);
    for (std::size_t i = 0; i < px.size(); i += 4) {
        px[i] = 10;
        px[i + 1] = 20;
        px[i + 2] = 30;
        px[i + 3] = 255;
    }
    // Every pixel is opaque and identical, and the weights per pixel sum to one. So any drift in
    // the output would come from rounding in the passes.
    for (auto [W, H] : {std::pair{2u, 5u}, {5u, 1u}}) {
        ImageData out = rgba_image(6, 2, px).resampled_to(W, H);
        for (std::size_t i = 0; i < out.rgba->size(); i += 4) {
            EXPECT_EQ((*out.rgba)[i], 10);
            EXPECT_EQ((*out.rgba)[i + 1], 20);
            EXPECT_EQ((*out.rgba)[i + 2], 30);
            EXPECT_EQ((*out.rgba)[i + 3], 255);
        }
    }
}

TEST(ResampleColormapped, NanHalfKeepsItsExtentAndHalvesAlphaAtTheBoundary) {
    // 4 x 1 field: 0.0, 1.0, NaN, NaN -> 2 x 1 and 3 x 1.
    ImageData src = rgba_image(4, 1, Bytes(16, 0));
    // with_field attaches one float per pixel and a LUT. The RGBA bytes are all zero, so any
    // colour in the output must come from the field and the LUT.
    src = src.with_field(share(Floats{0.0f, 1.0f, NAN, NAN}), ramp_lut());
    ImageData half = src.resampled_to(2, 1);
    const Bytes& px = *half.rgba;
    // Left pixel: mean 0.5 -> index round(127.5) = 128, full cover.
    EXPECT_EQ(px[0], 128);
    // LUT entry 128 has green 255 - 128 = 127. Alpha is the LUT's 200 because both source pixels
    // are valid.
    EXPECT_EQ(px[1], 127);
    EXPECT_EQ(px[3], 200);
    // Right pixel: no valid data.
    EXPECT_EQ(px[4], 0);
    EXPECT_EQ(px[7], 0);
    ASSERT_TRUE(half.field.has_value());
    // The field is resampled along with the colours. 0.0 and 1.0 average to 0.5, and NaN + NaN
    // stays NaN.
    EXPECT_FLOAT_EQ((*half.field->values)[0], 0.5f);
    EXPECT_TRUE(std::isnan((*half.field->values)[1]));
    // The LUT is carried over unchanged.
    EXPECT_EQ(*half.field->lut, *ramp_lut());

    // 3 columns: the middle one straddles valid (1.0 over 1/3) and NaN (2/3)... of its span
    ImageData thirds = src.resampled_to(3, 1);
    const Bytes& t = *thirds.rgba;
    // Column 1 covers source [4/3, 8/3): 2/3 of pixel 1 (valid, 1.0), 2/3 of pixel 2 (NaN).
    EXPECT_EQ(t[4], 255);                  // colour of the valid value alone
    // 200 * 0.5 + 0.5 = 100.5, which truncates to 100.
    EXPECT_EQ(t[7], int(200 * 0.5f + 0.5f));  // half covered: half the alpha
}

TEST(ResampleColormapped, FieldOfWrongLengthFallsBackToRgba) {
    // One value for two pixels does not match the image. The field is dropped and the RGBA bytes
    // are averaged instead: red and blue each get (255 + 0) / 2 = 127.5, which rounds to 128.
    ImageData src = rgba_image(2, 1, Bytes{255, 0, 0, 255, 0, 0, 255, 255});
    src = src.with_field(share(Floats{0.5f}), ramp_lut());
    ImageData out = src.resampled_to(1, 1);
    EXPECT_FALSE(out.field.has_value());
    EXPECT_EQ((*out.rgba)[0], 128);
    EXPECT_EQ((*out.rgba)[2], 128);
}

TEST(ResampleFallback, WrongLengthBufferIsReturnedAsItIs) {
    // A 2 x 2 image needs 16 bytes. With 5 bytes, the source comes back unchanged instead of at 4
    // x 4.
    ImageData src = rgba_image(2, 2, Bytes(5, 1));
    ImageData out = src.resampled_to(4, 4);
    EXPECT_EQ(out.width, 2u);
    EXPECT_EQ(out.height, 2u);
    EXPECT_EQ(*out.rgba, Bytes(5, 1));
    EXPECT_FALSE(out.field.has_value());
}

TEST(ResampleFallback, ZeroSizedSourceIsReturnedAsItIs) {
    // Zero width with a nonzero height still counts as empty.
    ImageData src = rgba_image(0, 3, Bytes{});
    ImageData out = src.resampled_to(2, 2);
    EXPECT_EQ(out.width, 0u);
    EXPECT_EQ(out.rgba->size(), 0u);
}

TEST(WithField, ReplacesThePreviousField) {
    ImageData src = rgba_image(1, 1, Bytes(4, 0));
    // with_field returns a new ImageData. The test then checks that a and src still hold their own
    // fields.
    ImageData a = src.with_field(share(Floats{0.1f}), ramp_lut());
    ImageData b = a.with_field(share(Floats{0.9f}), ramp_lut());
    EXPECT_FLOAT_EQ((*b.field->values)[0], 0.9f);
    EXPECT_FLOAT_EQ((*a.field->values)[0], 0.1f);  // the source is unchanged
    EXPECT_FALSE(src.field.has_value());
}
