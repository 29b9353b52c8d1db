// A scene to premultiplied RGBA pixels: the pixel size and its guard, the
// page fill, and the split into horizontal bands rendered on the worker pool.
#pragma once

#include <cstdint>

#include "pixels.hpp"
#include "result.hpp"
#include "scene.hpp"

namespace corvanth::raster {

struct RasterSize {
    std::uint32_t width = 1, height = 1;
};

// Device pixels per point: an unusable scale (not finite, not above 0) is 1.
double usable_scale(double scale);

// round(scale * page side), at least 1 px, refused beyond 4e9 bytes.
Result<RasterSize> raster_size(double page_width, double page_height, double scale);

// The banding decision.
struct BandPlan {
    std::uint32_t rows_per_band = 0;  // H when the page is a single band
    std::uint32_t bands = 1;
    bool banded = false;
};

constexpr std::uint64_t kBandingMinPixels = 250000;
constexpr std::uint64_t kBandingMinWork = 400000;
constexpr std::uint32_t kBandRows = 32;

BandPlan plan_bands(RasterSize size, std::uint64_t work);

// `scale` is device pixels per point (dpi / 72). Fails only with the raster
// size messages.
Result<Pixmap> render_pixmap(const Scene& scene, bool transparent, double scale);

// Renders as if the banding decision had been `plan` (test hook for the
// band invariance); `plan` must cover the page's height. Without
// `glyph_cache` every glyph is filled from its outline where it stands (the
// exact drawing the cached glyphs are checked against).
Result<Pixmap> render_pixmap_planned(const Scene& scene, bool transparent, double scale,
                                     const BandPlan& plan, bool glyph_cache = true);

}  // namespace corvanth::raster
