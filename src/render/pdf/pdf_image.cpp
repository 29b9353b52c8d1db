#include "pdf_image.hpp"

#include <algorithm>
#include <cmath>

namespace corvanth::pdf {

namespace {

constexpr double kFallbackDpi = 200.0;

double target_length(double pixel_length, double page_length, std::uint32_t source) {
    if (source > pixel_length) return pixel_length;
    if (page_length > source && source >= 2) return pixel_length;
    return source;
}

// Rounded half away from zero; NaN and anything not above 1 become 1.
double round_to_pixels(double v) {
    const double r = std::round(v);
    return r > 1.0 ? r : 1.0;
}

}  // namespace

std::optional<PixelSize> embedded_size(std::uint32_t source_w, std::uint32_t source_h, double w,
                                       double h, const Affine& t, double dpi) {
    const double page_w = std::hypot(w * t.a, w * t.b);
    const double page_h = std::hypot(h * t.c, h * t.d);
    const double resolution = std::isfinite(dpi) && dpi > 0.0 ? dpi : kFallbackDpi;
    double tw = target_length(page_w * resolution / 72.0, page_w, source_w);
    double th = target_length(page_h * resolution / 72.0, page_h, source_h);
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

}  // namespace corvanth::pdf
