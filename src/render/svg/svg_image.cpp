#include "svg_image.hpp"

#include <algorithm>
#include <cmath>

#include "base64.hpp"
#include "nan_minmax.hpp"
#include "png_plain.hpp"
#include "svg_number.hpp"

namespace corvanth::svg {

namespace {

constexpr double kFallbackDpi = 200.0;

// One side's target length in pixels: fewer pixels than the source when the
// resolution needs fewer, the source's own when it has at least one pixel
// per point, else brought up to the resolution.
double target_length(double pixel_length, double page_length, std::uint32_t source) {
    if (pixel_length < source) return pixel_length;
    if (page_length <= source || source < 2) return source;
    return pixel_length;
}

// Rounded half away from zero; NaN and anything not above 1 become 1.
double round_to_pixels(double v) {
    const double r = std::round(v);
    return r > 1.0 ? r : 1.0;
}

}  // namespace

std::optional<PixelSize> embedded_size(std::uint32_t source_w, std::uint32_t source_h, double w,
                                       double h, const Affine& t, double dpi) {
    const double lw = std::hypot(w * t.a, w * t.b);
    const double lh = std::hypot(h * t.c, h * t.d);
    const double resolution = std::isfinite(dpi) && dpi > 0.0 ? dpi : kFallbackDpi;
    double tw = target_length(lw * resolution / 72.0, lw, source_w);
    double th = target_length(lh * resolution / 72.0, lh, source_h);
    if (source_w == 0 || source_h == 0 || !(std::isfinite(tw) && tw > 0.0) ||
        !(std::isfinite(th) && th > 0.0))
        return std::nullopt;
    tw = round_to_pixels(tw);
    th = round_to_pixels(th);
    if (tw * th > kMaxEmbeddedPixels) {
        const double factor = std::sqrt(kMaxEmbeddedPixels / (tw * th));
        tw = round_to_pixels(tw * factor);
        th = round_to_pixels(th * factor);
    }
    // A side raised to one pixel leaves the other unbounded by the scaling
    // above (an image far thinner than a pixel); the cap holds it.
    tw = std::min(tw, kMaxEmbeddedPixels);
    th = std::min(th, kMaxEmbeddedPixels);
    return PixelSize{static_cast<std::uint32_t>(tw), static_cast<std::uint32_t>(th)};
}

void append_image_element(std::string& out, const ImageNode& node, const Affine& transform,
                          double dpi) {
    const ImageData& source = node.image;
    if (!source.has_pixels()) return;

    const double x = nan_tolerant_min(node.x0, node.x1);
    const double y = nan_tolerant_min(node.y0, node.y1);
    const double w = std::fabs(node.x1 - node.x0);
    const double h = std::fabs(node.y1 - node.y0);

    std::optional<ImageData> resampled;
    if (std::optional<PixelSize> size =
            embedded_size(source.width, source.height, w, h, transform, dpi);
        size && *size != PixelSize{source.width, source.height})
        resampled = source.resampled_to(size->width, size->height);
    const ImageData& image = resampled ? *resampled : source;

    Result<Bytes> png = codec::encode_png_plain(
        {image.rgba->data(), image.rgba->size(), image.width, image.height});
    if (!png) return;

    out.reserve(out.size() + codec::base64_length(png->size()) + 160);
    out += "<image x=\"";
    append_f3(out, x);
    out += "\" y=\"";
    append_f3(out, y);
    out += "\" width=\"";
    append_f3(out, w);
    out += "\" height=\"";
    append_f3(out, h);
    out += "\" preserveAspectRatio=\"none\" xlink:href=\"data:image/png;base64,";
    codec::append_base64(out, png->data(), png->size());
    out += "\"/>\n";
}

}  // namespace corvanth::svg
