#include "blit_tile.hpp"

#include <algorithm>

namespace corvanth::raster {

namespace {

struct Source {
    std::uint32_t a, r, g, b;
};

inline std::uint32_t scale255(std::uint32_t v, std::uint32_t by) { return (v * by + 127) / 255; }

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
            Source s;
            if constexpr (kOverride) {
                const std::uint32_t p = ta * tint.a;
                if (p < 128) continue;
                s.a = (p + 127) / 255;
                s.r = scale255(s.a, tint.r);
                s.g = scale255(s.a, tint.g);
                s.b = scale255(s.a, tint.b);
            } else {
                if (ta == 255 && m == 255) {
                    store_pixel(at, t);
                    continue;
                }
                s = {ta, (t >> 16) & 0xFF, (t >> 8) & 0xFF, t & 0xFF};
            }
            if (kMasked && m < 255) s = {scale255(s.a, m), scale255(s.r, m), scale255(s.g, m),
                                         scale255(s.b, m)};
            const std::uint32_t d = load_pixel(at);
            const std::uint32_t k = 255 - s.a;
            const std::uint32_t out_a = std::min<std::uint32_t>(255, s.a + scale255(d >> 24, k));
            const std::uint32_t out_r = std::min(out_a, s.r + scale255((d >> 16) & 0xFF, k));
            const std::uint32_t out_g = std::min(out_a, s.g + scale255((d >> 8) & 0xFF, k));
            const std::uint32_t out_b = std::min(out_a, s.b + scale255(d & 0xFF, k));
            store_pixel(at, pack_argb(out_a, out_r, out_g, out_b));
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
