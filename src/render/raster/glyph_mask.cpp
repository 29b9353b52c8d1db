/*
 * Turns a glyph outline into a byte mask of anti-aliased coverage and paints such masks onto a
 * pixel target. A caller builds the device transform with phase_transform, sizes the mask with
 * glyph_mask_box, fills it with rasterise_glyph_mask, then draws it any number of times with
 * draw_glyph_mask. Rasterising uses one coverage accumulator per thread; drawing picks one of
 * three compositing loops by clip and colour opacity.
 */
#include "glyph_mask.hpp"

#include <algorithm>
#include <cmath>

#include "coverage.hpp"
#include "coverage_blend.hpp"
#include "fill_edges.hpp"
#include "glyph_key.hpp"
#include "path_layout.hpp"

namespace corvanth::raster {

namespace {

CoverageAccumulator& accumulator() {
    // Each thread has its own accumulator, so masks rasterised at once on different threads never
    // share one.
    thread_local CoverageAccumulator acc;
    return acc;
}

// The rows [r0, r1) and columns [c0, c1) of the mask that fall on the
// target; the clip and the opacity of the colour are template parameters so
// the per-pixel loop tests neither.
template <bool kClipped, bool kOpaque>
void composite(const PixelView& target, const MaskView* clip, const GlyphMask& mask,
               std::int64_t x, std::int64_t y, std::int64_t r0, std::int64_t r1,
               std::int64_t c0, std::int64_t c1, std::uint32_t argb) {
    const std::int64_t w = mask.box.width;
    for (std::int64_t r = r0; r < r1; ++r) {
        const std::uint8_t* cov = mask.coverage.data() + r * w;
        // Target rows hold 4 bytes per pixel, so column x of the mask's box starts at byte x * 4;
        // the clip holds one byte per pixel.
        std::uint8_t* row = target.data + (y + r) * target.stride + x * 4;
        const std::uint8_t* clip_row = kClipped ? clip->data + (y + r) * clip->stride + x : nullptr;
        for (std::int64_t c = c0; c < c1; ++c) {
            const std::uint32_t v = cov[c];
            // Zero coverage leaves the pixel exactly as it was.
            if (v == 0) continue;
            std::uint8_t* at = row + c * 4;
            if constexpr (kClipped) {
                // The colour is scaled by the glyph's coverage first, then blended through the
                // clip's coverage.
                blend_masked(at, v == 255 ? argb : mul_pixel(argb, v), clip_row[c]);
            } else if (kOpaque && v == 255) {
                // An opaque colour at full coverage simply replaces the pixel.
                store_pixel(at, argb);
            } else {
                blend(at, argb, v);
            }
        }
    }
}

}  // namespace

Affine phase_transform(const Affine& t, std::uint8_t phase_x, std::uint8_t phase_y) {
    // The translation is only the phase in pixels, e.g. phase_x 3 gives 0.75; the whole pixel is
    // added where the mask is drawn.
    return {t.a, t.b, t.c, t.d, double(phase_x) / kGlyphPhases, double(phase_y) / kGlyphPhases};
}

std::optional<MaskBox> glyph_mask_box(const RasterPath& outline, const Affine& t, int max_side) {
    const Box device = device_bounds(outline, t);
    if (device.empty() || !device.finite()) return std::nullopt;
    // Bounds are widened to whole pixels, e.g. left 2.3 and right 9.1 give left 2 and width 8.
    const double left = std::floor(device.left), top = std::floor(device.top);
    const double width = std::ceil(device.right) - left, height = std::ceil(device.bottom) - top;
    // Written negated so that a NaN width or height is refused as well.
    if (!(width <= max_side && height <= max_side)) return std::nullopt;
    return MaskBox{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                   static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)};
}

GlyphMask rasterise_glyph_mask(const RasterPath& outline, const Affine& t, const MaskBox& box) {
    const std::size_t bytes = std::size_t(box.width) * std::size_t(box.height);
    GlyphMask mask{box, std::vector<std::uint8_t>(bytes)};
    // A zero-sized box returns an empty mask without touching the accumulator.
    if (mask.coverage.empty()) return mask;
    // Moves the translation so the box's top-left pixel is the accumulator's (0, 0).
    const Affine local{t.a, t.b, t.c, t.d, t.e - box.left, t.f - box.top};
    CoverageAccumulator& acc = accumulator();
    acc.reset(box.width, box.height);
    add_fill_edges(acc, outline, layout_of(outline), local);
    std::uint8_t* out = mask.coverage.data();
    const std::ptrdiff_t stride = box.width;
    acc.sweep(
        FillRule::NonZero,
        [&](int row, int x, int n, const std::uint8_t* cov) {
            // Mask rows are packed, so a row starts every box.width bytes.
            std::copy_n(cov, n, out + row * stride + x);
        },
        [&](int row, int x, int n, std::uint8_t cov) {
            std::fill_n(out + row * stride + x, n, cov);
        });
    return mask;
}

void draw_glyph_mask(const PixelView& target, const MaskView* clip, const GlyphMask& mask,
                     std::int64_t x, std::int64_t y, std::uint32_t argb) {
    // Only the part on the target is drawn, e.g. y = -3 gives r0 = 3, skipping the three mask rows
    // above the target's top edge.
    const std::int64_t r0 = std::max<std::int64_t>(0, -y);
    const std::int64_t r1 = std::min<std::int64_t>(mask.box.height, target.height - y);
    const std::int64_t c0 = std::max<std::int64_t>(0, -x);
    const std::int64_t c1 = std::min<std::int64_t>(mask.box.width, target.width - x);
    if (r0 >= r1 || c0 >= c1) return;
    if (clip)
        composite<true, false>(target, clip, mask, x, y, r0, r1, c0, c1, argb);
    else if (argb >> 24 == 255)
        composite<false, true>(target, clip, mask, x, y, r0, r1, c0, c1, argb);
    else
        composite<false, false>(target, clip, mask, x, y, r0, r1, c0, c1, argb);
}

}  // namespace corvanth::raster
