// Putting accumulated coverage on pixels: a solid colour composited source-
// over onto cairo's premultiplied ARGB32 with the arithmetic cairo's own
// span compositing uses, or coverage bytes laid over an A8 mask.
#pragma once

#include "color.hpp"
#include "coverage.hpp"
#include "pixels.hpp"

namespace corvanth::raster {

// The colour as cairo premultiplies it (through 16-bit channels).
std::uint32_t premultiplied_argb(Color color);

// Sweeps `acc` onto `target`, each pixel's coverage further scaled by
// `mask` (of the target's size) when one is given.
void paint_coverage(CoverageAccumulator& acc, FillRule rule, std::uint32_t argb,
                    const PixelView& target, const MaskView* mask);

// Sweeps `acc` onto an A8 mask: each byte becomes cov + byte * (255 - cov) / 255.
void paint_coverage_mask(CoverageAccumulator& acc, FillRule rule, std::uint8_t* data,
                         std::ptrdiff_t stride);

}  // namespace corvanth::raster
