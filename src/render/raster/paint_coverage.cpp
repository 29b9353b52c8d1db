#include "paint_coverage.hpp"

namespace corvanth::raster {

namespace {

// x * k / 255 rounded, for one byte (pixman's MUL_UN8).
inline std::uint32_t mul_un8(std::uint32_t x, std::uint32_t k) {
    const std::uint32_t t = x * k + 0x80;
    return (t + (t >> 8)) >> 8;
}

// The same for the four bytes of a pixel at once.
inline std::uint32_t mul_pixel(std::uint32_t p, std::uint32_t k) {
    std::uint32_t rb = (p & 0x00FF00FFu) * k + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    std::uint32_t ag = ((p >> 8) & 0x00FF00FFu) * k + 0x00800080u;
    ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
    return rb | ag;
}

// Source-over of a premultiplied source: channels never overflow.
inline std::uint32_t over(std::uint32_t src, std::uint32_t dst) {
    const std::uint32_t inverse = 255 - (src >> 24);
    return inverse == 0 ? src : src + mul_pixel(dst, inverse);
}

inline void blend(std::uint8_t* at, std::uint32_t argb, std::uint32_t coverage) {
    const std::uint32_t src = coverage == 255 ? argb : mul_pixel(argb, coverage);
    store_pixel(at, over(src, load_pixel(at)));
}

}  // namespace

std::uint32_t premultiplied_argb(Color c) {
    const double a = c.a / 255.0;
    auto channel = [](double v) { return static_cast<std::uint32_t>(v * 65535.0 + 0.5) >> 8; };
    return pack_argb(channel(a), channel(c.r / 255.0 * a), channel(c.g / 255.0 * a),
                     channel(c.b / 255.0 * a));
}

void paint_coverage(CoverageAccumulator& acc, FillRule rule, std::uint32_t argb,
                    const PixelView& target, const MaskView* mask) {
    auto pixel = [&](int y, int x) { return target.data + y * target.stride + std::ptrdiff_t(x) * 4; };
    if (!mask) {
        acc.sweep(
            rule,
            [&](int y, int x, int n, const std::uint8_t* cov) {
                std::uint8_t* at = pixel(y, x);
                for (int i = 0; i < n; ++i, at += 4)
                    if (cov[i]) blend(at, argb, cov[i]);
            },
            [&](int y, int x, int n, std::uint8_t cov) {
                const std::uint32_t src = cov == 255 ? argb : mul_pixel(argb, cov);
                std::uint8_t* at = pixel(y, x);
                if (src >> 24 == 255) {
                    for (int i = 0; i < n; ++i, at += 4) store_pixel(at, src);
                } else {
                    for (int i = 0; i < n; ++i, at += 4) store_pixel(at, over(src, load_pixel(at)));
                }
            });
        return;
    }
    // Through a mask, as drawing into a group and painting it through the
    // mask does: the covered colour first, then the mask.
    auto masked = [&](std::uint8_t* at, std::uint32_t covered, std::uint32_t m) {
        if (m == 0) return;
        const std::uint32_t src = m == 255 ? covered : mul_pixel(covered, m);
        store_pixel(at, over(src, load_pixel(at)));
    };
    acc.sweep(
        rule,
        [&](int y, int x, int n, const std::uint8_t* cov) {
            std::uint8_t* at = pixel(y, x);
            const std::uint8_t* m = mask->data + y * mask->stride + x;
            for (int i = 0; i < n; ++i, at += 4)
                if (cov[i]) masked(at, cov[i] == 255 ? argb : mul_pixel(argb, cov[i]), m[i]);
        },
        [&](int y, int x, int n, std::uint8_t cov) {
            const std::uint32_t covered = cov == 255 ? argb : mul_pixel(argb, cov);
            std::uint8_t* at = pixel(y, x);
            const std::uint8_t* m = mask->data + y * mask->stride + x;
            for (int i = 0; i < n; ++i, at += 4) masked(at, covered, m[i]);
        });
}

void paint_coverage_mask(CoverageAccumulator& acc, FillRule rule, std::uint8_t* data,
                         std::ptrdiff_t stride) {
    auto put = [](std::uint8_t* at, std::uint32_t cov) {
        *at = static_cast<std::uint8_t>(cov + mul_un8(*at, 255 - cov));
    };
    acc.sweep(
        rule,
        [&](int y, int x, int n, const std::uint8_t* cov) {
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
