#include "blit_tile.hpp"

#include <algorithm>

namespace corvanth::raster {

namespace {

inline std::uint32_t scale255(std::uint32_t v, std::uint32_t by) { return (v * by + 127) / 255; }

constexpr std::uint32_t kLanes = 0x00FF00FF;  // two bytes of a pixel in 16-bit lanes

// Every channel of a packed pixel scaled as scale255 scales it, two channels
// at a time: with t = v * k + 128, (t + (t >> 8)) >> 8 equals
// (v * k + 127) / 255 for all bytes v and k, and no lane exceeds 16 bits.
inline std::uint32_t scale_pixel(std::uint32_t p, std::uint32_t k) {
    std::uint32_t rb = (p & kLanes) * k + 0x00800080u;
    std::uint32_t ag = ((p >> 8) & kLanes) * k + 0x00800080u;
    rb = ((rb + ((rb >> 8) & kLanes)) >> 8) & kLanes;
    ag = ((ag + ((ag >> 8) & kLanes)) >> 8) & kLanes;
    return rb | (ag << 8);
}

// Source over destination, both premultiplied: each channel of the source
// plus the destination's scaled by 255 - source alpha, alpha at most 255
// and each colour at most the alpha. Channel sums are formed in lanes too;
// the clamps matter only for pixels that are not validly premultiplied.
inline std::uint32_t over(std::uint32_t s, std::uint32_t d) {
    const std::uint32_t sd = scale_pixel(d, 255 - (s >> 24));
    const std::uint32_t rb = (s & kLanes) + (sd & kLanes);
    const std::uint32_t ag = ((s >> 8) & kLanes) + ((sd >> 8) & kLanes);
    const std::uint32_t a = ag >> 16, r = rb >> 16, g = ag & 0x1FF, b = rb & 0x1FF;
    if (a <= 255 && r <= a && g <= a && b <= a) return rb | (ag << 8);
    const std::uint32_t out_a = std::min<std::uint32_t>(255, a);
    return pack_argb(out_a, std::min(out_a, r), std::min(out_a, g), std::min(out_a, b));
}

// The rows [row_begin, row_end) and columns [col_begin, col_end) of the tile,
// already clipped to the target. The mask and the override are template
// parameters so that the per-pixel loop carries no test of either.
template <bool kMasked, bool kOverride>
void blit_rows(const PixelView& target, const ArgbImage& tile, const RowSpan* spans,
               std::int64_t x, std::int64_t y, std::int64_t row_begin, std::int64_t row_end,
               std::int64_t col_begin, std::int64_t col_end, const MaskView* mask, Color tint) {
    for (std::int64_t ty = row_begin; ty < row_end; ++ty) {
        std::int64_t first = col_begin, last = col_end;
        if (spans) {
            first = std::max<std::int64_t>(first, spans[ty].begin);
            last = std::min<std::int64_t>(last, spans[ty].end);
            if (first >= last) continue;
        }
        const std::int64_t dy = y + ty;
        std::uint8_t* row = target.data + dy * target.stride;
        const std::uint8_t* mask_row = kMasked ? mask->data + dy * mask->stride : nullptr;
        const std::uint32_t* tile_row = tile.pixels.data() + ty * tile.width;
        for (std::int64_t tx = first; tx < last; ++tx) {
            const std::uint32_t t = tile_row[tx];
            const std::uint32_t ta = t >> 24;
            if (ta == 0) continue;
            const std::int64_t dx = x + tx;
            const std::uint32_t m = kMasked ? mask_row[dx] : 255;
            if (kMasked && m == 0) continue;
            std::uint8_t* at = row + dx * 4;
            std::uint32_t source;
            if constexpr (kOverride) {
                const std::uint32_t p = ta * tint.a;
                if (p < 128) continue;
                const std::uint32_t sa = (p + 127) / 255;
                source = pack_argb(sa, scale255(sa, tint.r), scale255(sa, tint.g),
                                   scale255(sa, tint.b));
            } else {
                if (ta == 255 && m == 255) {
                    store_pixel(at, t);
                    continue;
                }
                source = t;
            }
            if (kMasked && m < 255) source = scale_pixel(source, m);
            store_pixel(at, over(source, load_pixel(at)));
        }
    }
}

}  // namespace

std::vector<RowSpan> row_spans(const ArgbImage& tile) {
    std::vector<RowSpan> spans(std::size_t(std::max(0, tile.height)));
    for (int ty = 0; ty < tile.height; ++ty) {
        const std::uint32_t* row = tile.pixels.data() + std::size_t(ty) * tile.width;
        int begin = 0, end = tile.width;
        while (begin < end && (row[begin] >> 24) == 0) ++begin;
        while (end > begin && (row[end - 1] >> 24) == 0) --end;
        spans[ty] = {begin, end};
    }
    return spans;
}

void blit_tile(const PixelView& target, const ArgbImage& tile, std::int64_t x, std::int64_t y,
               const MaskView* mask, const std::optional<Color>& override_color,
               const RowSpan* spans) {
    const std::int64_t col_begin = std::max<std::int64_t>(0, -x);
    const std::int64_t col_end = std::min<std::int64_t>(tile.width, target.width - x);
    const std::int64_t row_begin = std::max<std::int64_t>(0, -y);
    const std::int64_t row_end = std::min<std::int64_t>(tile.height, target.height - y);
    if (col_begin >= col_end || row_begin >= row_end) return;
    const Color tint = override_color.value_or(Color{});
    if (override_color && tint.a == 0) return;  // every pixel's ta * 0 is below 128
    auto run = [&](auto kernel) {
        kernel(target, tile, spans, x, y, row_begin, row_end, col_begin, col_end, mask, tint);
    };
    if (mask)
        override_color ? run(blit_rows<true, true>) : run(blit_rows<true, false>);
    else
        override_color ? run(blit_rows<false, true>) : run(blit_rows<false, false>);
}

}  // namespace corvanth::raster
