// Animated export: a list of scenes, one per frame, rendered concurrently on
// the worker pool and written as an animated GIF or an animated PNG.
#pragma once

#include <cstdint>
#include <vector>

#include "bytes.hpp"
#include "result.hpp"
#include "scene.hpp"

namespace corvanth::raster {

// The palette quantiser looks at one pixel in this many.
constexpr int kGifQuantiserSpeed = 10;

// `scale` is device pixels per point (an unusable one renders at 1). Every
// frame shows for `delay_cs` hundredths of a second; `infinite` loops
// forever, else the animation plays once. Errors: an empty list, the raster
// size guard, the GIF size limit, frames of different sizes, the writer's.
Result<Bytes> render_gif(const std::vector<const Scene*>& scenes, double scale,
                         std::uint16_t delay_cs, bool infinite);

// Renders at dpi / 72 (an unusable dpi is 72, and is what pHYs records);
// every frame shows for delay_num / delay_den seconds.
Result<Bytes> render_apng(const std::vector<const Scene*>& scenes, double dpi,
                          std::uint16_t delay_num, std::uint16_t delay_den, bool infinite);

}  // namespace corvanth::raster
