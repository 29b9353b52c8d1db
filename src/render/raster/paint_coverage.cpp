/*
 * Turns the runs that a CoverageAccumulator sweeps out into pixel writes, with one callback for
 * runs carrying a coverage byte per pixel and one for runs of constant coverage. paint_coverage
 * composites a premultiplied ARGB32 colour, usually from premultiplied_argb, source-over onto a
 * PixelView. When a MaskView is given, it is read at the same row and column as the target.
 * paint_coverage_mask instead lays the coverage over an A8 byte buffer.
 */
#include "paint_coverage.hpp"

#include "coverage_blend.hpp"

namespace corvanth::raster {

// Each value is scaled to 16 bits and rounded, and only its top 8 bits are kept. For example,
// alpha 128 gives 128/255 * 65535 = 32896, and 32896 >> 8 = 128. Colour channels are multiplied by
// alpha before this conversion.
std::uint32_t premultiplied_argb(Color c) {
    const double a = c.a / 255.0;
    auto channel = [](double v) { return static_cast<std::uint32_t>(v * 65535.0 + 0.5) >> 8; };
    return pack_argb(channel(a), channel(c.r / 255.0 * a), channel(c.g / 255.0 * a),
                     channel(c.b / 255.0 * a));
}

void paint_coverage(CoverageAccumulator& acc, FillRule rule, std::uint32_t argb,
                    const PixelView& target, const MaskView* mask) {
    // The row offset is stride bytes per row, and the column offset is 4 bytes per pixel, widened
    // to ptrdiff_t before the multiply.
    auto pixel = [&](int y, int x) { return target.data + y * target.stride + std::ptrdiff_t(x) * 4; };
    if (!mask) {
        acc.sweep(
            rule,
            [&](int y, int x, int n, const std::uint8_t* cov) {
                std::uint8_t* at = pixel(y, x);
                // Zero coverage bytes are skipped, so those pixels are never read or written.
                for (int i = 0; i < n; ++i, at += 4)
                    if (cov[i]) blend(at, argb, cov[i]);
            },
            [&](int y, int x, int n, std::uint8_t cov) {
                // A fully covered run reuses the colour as it is; partial coverage scales all four
                // premultiplied channels once for the whole run.
                const std::uint32_t src = cov == 255 ? argb : mul_pixel(argb, cov);
                std::uint8_t* at = pixel(y, x);
                // An opaque source makes source-over equal to replacement, so the destination is
                // not read.
                if (src >> 24 == 255) {
                    for (int i = 0; i < n; ++i, at += 4) store_pixel(at, src);
                } else {
                    for (int i = 0; i < n; ++i, at += 4) store_pixel(at, over(src, load_pixel(at)));
                }
            });
        return;
    }
    // Through a mask: the covered colour first, then the mask.
    auto masked = [](std::uint8_t* at, std::uint32_t covered, std::uint32_t m) {
        blend_masked(at, covered, m);
    };
    acc.sweep(
        rule,
        [&](int y, int x, int n, const std::uint8_t* cov) {
            std::uint8_t* at = pixel(y, x);
            // The mask has one byte per pixel, so x is not multiplied. The mask must be at least
            // the target's size for these reads to stay in bounds.
            const std::uint8_t* m = mask->data + y * mask->stride + x;
            for (int i = 0; i < n; ++i, at += 4)
                if (cov[i]) masked(at, cov[i] == 255 ? argb : mul_pixel(argb, cov[i]), m[i]);
        },
        [&](int y, int x, int n, std::uint8_t cov) {
            // The covered colour is computed once per run, but the mask varies per pixel, so every
            // pixel still goes through blend_masked.
            const std::uint32_t covered = cov == 255 ? argb : mul_pixel(argb, cov);
            std::uint8_t* at = pixel(y, x);
            const std::uint8_t* m = mask->data + y * mask->stride + x;
            for (int i = 0; i < n; ++i, at += 4) masked(at, covered, m[i]);
        });
}

void paint_coverage_mask(CoverageAccumulator& acc, FillRule rule, std::uint8_t* data,
                         std::ptrdiff_t stride) {
    // For a coverage of 255 the byte becomes 255 whatever it held. The result never exceeds 255,
    // because cov + old * (255 - cov) / 255 is at most 255.
    auto put = [](std::uint8_t* at, std::uint32_t cov) {
        *at = static_cast<std::uint8_t>(cov + mul_un8(*at, 255 - cov));
    };
    acc.sweep(
        rule,
        [&](int y, int x, int n, const std::uint8_t* cov) {
            // A8 rows are addressed as byte offsets, so a row starts at y * stride and each pixel
            // adds 1.
            std::uint8_t* at = data + y * stride + x;
            for (int i = 0; i < n; ++i)
                if (cov[i]) put(at + i, cov[i]);
        },
        [&](int y, int x, int n, std::uint8_t cov) {
            std::uint8_t* at = data + y * stride + x;
            for (int i = 0; i < n; ++i) put(at + i, cov);
        });
}

}  // namespace corvanth::raster
