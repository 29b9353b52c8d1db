// The pixel size the vector backends (SVG and PDF) embed an image at for a
// resolution.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "affine.hpp"

namespace corvanth {

// No embedded image holds more pixels than this, nor is longer on one side.
constexpr double kMaxEmbeddedPixels = 16'000'000.0;

struct PixelSize {
    std::uint32_t width = 0, height = 0;
    friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

// Side lengths on the page of a w x h rectangle under the linear part of t.
struct PageLengths {
    double width = 0, height = 0;
};
inline PageLengths page_lengths(double w, double h, const Affine& t) {
    return {std::hypot(w * t.a, w * t.b), std::hypot(h * t.c, h * t.d)};
}

// The resolution images are embedded at: dpi when finite and above 0, else 200.
inline double embedding_dpi(double dpi) { return std::isfinite(dpi) && dpi > 0.0 ? dpi : 200.0; }

// Target lengths (tw, th) in pixels rounded half away from zero, each at
// least 1 (NaN counts as 1), scaled evenly under the pixel cap. nullopt when
// the source is kept as it is: a zero source side, or a target that is not
// finite and above 0.
inline std::optional<PixelSize> round_embedded_size(std::uint32_t source_w, std::uint32_t source_h,
                                                    double tw, double th) {
    if (source_w == 0 || source_h == 0 || !(std::isfinite(tw) && tw > 0.0) ||
        !(std::isfinite(th) && th > 0.0))
        return std::nullopt;
    const auto round_to_pixels = [](double v) {
        const double r = std::round(v);
        return r > 1.0 ? r : 1.0;
    };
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

// One side's target length in pixels: fewer pixels than the source when the
// resolution needs fewer; more when the image is magnified past one point
// per pixel and has at least two pixels on that axis; else the source's own.
inline double embedded_target_length(double pixel_length, double page_length,
                                     std::uint32_t source) {
    if (pixel_length < source) return pixel_length;
    if (page_length <= source || source < 2) return source;
    return pixel_length;
}

// The size a source of source_w x source_h pixels is embedded at when it
// covers w x h local units under the linear part of `transform` at `dpi`
// (200 when not finite and above 0). nullopt when the source is kept as it
// is (a zero side, a target that is not finite and above 0).
inline std::optional<PixelSize> embedded_size(std::uint32_t source_w, std::uint32_t source_h,
                                              double w, double h, const Affine& transform,
                                              double dpi) {
    const PageLengths page = page_lengths(w, h, transform);
    const double resolution = embedding_dpi(dpi);
    return round_embedded_size(
        source_w, source_h,
        embedded_target_length(page.width * resolution / 72.0, page.width, source_w),
        embedded_target_length(page.height * resolution / 72.0, page.height, source_h));
}

}  // namespace corvanth
