#include "image_prep.hpp"

#include <algorithm>
#include <cmath>

#include "canvas.hpp"

namespace corvanth::raster {

namespace {

// One axis: the device length when that is smaller, or up to 8 times the
// source; beyond that the source size, enlarged later by the sampler.
double axis_target(double device, double source) {
    if (device <= source) return device;
    return device / source > kMaxUpscale ? source : device;
}

// Rounded (halves away from zero) and raised to at least 1; NaN becomes 1.
double at_least_one(double v) {
    const double r = std::round(v);
    return r > 1.0 ? r : 1.0;
}

std::uint32_t to_u32(double v) {
    if (!(v > 0.0)) return 0;
    if (v >= 4294967295.0) return 0xFFFFFFFFu;
    return static_cast<std::uint32_t>(v);
}

}  // namespace

ImageSize image_target_size(const ImageNode& node, const Affine& t) {
    const ImageSize source{node.image.width, node.image.height};
    if (source.width == 0 || source.height == 0) return source;
    const double dx = node.x1 - node.x0, dy = node.y1 - node.y0;
    const double dev_w = std::hypot(t.a * dx, t.b * dx);
    const double dev_h = std::hypot(t.c * dy, t.d * dy);
    double tw = axis_target(dev_w, source.width);
    double th = axis_target(dev_h, source.height);
    if (!(std::isfinite(tw) && tw > 0 && std::isfinite(th) && th > 0)) return source;
    tw = at_least_one(tw);
    th = at_least_one(th);
    if (tw * th > kMaxPreparedPixels) {
        const double k = std::sqrt(kMaxPreparedPixels / (tw * th));
        tw = at_least_one(tw * k);
        th = at_least_one(th * k);
    }
    // cairo cannot hold a surface beyond this side; only pages wider than it
    // can ask for such an image.
    const double longest = std::max(tw, th);
    if (longest > kMaxSurfaceSide) {
        const double k = kMaxSurfaceSide / longest;
        tw = std::clamp(std::floor(tw * k), 1.0, double(kMaxSurfaceSide));
        th = std::clamp(std::floor(th * k), 1.0, double(kMaxSurfaceSide));
    }
    return {to_u32(tw), to_u32(th)};
}

std::optional<ArgbImage> image_pixmap(const ImageData& image, ImageSize size) {
    if (!image.has_pixels()) return std::nullopt;
    const bool resize = size != ImageSize{image.width, image.height};
    const ImageData prepared = resize ? image.resampled_to(size.width, size.height) : image;
    if (!prepared.has_pixels() || prepared.width > std::uint32_t(kMaxSurfaceSide) ||
        prepared.height > std::uint32_t(kMaxSurfaceSide))
        return std::nullopt;
    // Both sides are within cairo's limit here: the count is small.
    const std::size_t count = std::size_t(prepared.width) * prepared.height;

    ArgbImage out;
    out.width = static_cast<int>(prepared.width);
    out.height = static_cast<int>(prepared.height);
    out.pixels.resize(count);
    const std::uint8_t* src = prepared.rgba->data();
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t a = src[4 * i + 3];
        auto pm = [a](std::uint32_t c) { return (c * a + 127) / 255; };
        out.pixels[i] = pack_argb(a, pm(src[4 * i]), pm(src[4 * i + 1]), pm(src[4 * i + 2]));
    }
    return out;
}

Affine image_transform(const ImageNode& node, const Affine& t, int pw, int ph) {
    const double sx = (node.x1 - node.x0) / pw, sy = (node.y1 - node.y0) / ph;
    return {t.a * sx,
            t.b * sx,
            t.c * sy,
            t.d * sy,
            t.a * node.x0 + t.c * node.y0 + t.e,
            t.b * node.x0 + t.d * node.y0 + t.f};
}

}  // namespace corvanth::raster
