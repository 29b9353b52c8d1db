#include "blit_tile.hpp"

#include <algorithm>

namespace corvanth::raster {

void blit_tile(const PixelView& target, const ArgbImage& tile, std::int64_t x, std::int64_t y,
               const MaskView* mask, const std::optional<Color>& override_color) {
    const std::int64_t col_begin = std::max<std::int64_t>(0, -x);
    const std::int64_t col_end = std::min<std::int64_t>(tile.width, target.width - x);
    const std::int64_t row_begin = std::max<std::int64_t>(0, -y);
    const std::int64_t row_end = std::min<std::int64_t>(tile.height, target.height - y);
    if (col_begin >= col_end || row_begin >= row_end) return;

    for (std::int64_t ty = row_begin; ty < row_end; ++ty) {
        const std::int64_t dy = y + ty;
        std::uint8_t* row = target.data + dy * target.stride;
        const std::uint8_t* mask_row = mask ? mask->data + dy * mask->stride : nullptr;
        const std::uint32_t* tile_row = tile.pixels.data() + ty * tile.width;
        for (std::int64_t tx = col_begin; tx < col_end; ++tx) {
            const std::uint32_t t = tile_row[tx];
            const std::uint32_t ta = t >> 24;
            if (ta == 0) continue;
            const std::int64_t dx = x + tx;
            const std::uint32_t m = mask_row ? mask_row[dx] : 255;
            if (m == 0) continue;
            std::uint8_t* at = row + dx * 4;
            if (!override_color && ta == 255 && m == 255) {
                store_pixel(at, t);
                continue;
            }
            std::uint32_t sa, sr, sg, sb;
            if (override_color) {
                const std::uint32_t p = ta * override_color->a;
                if (p < 128) continue;
                sa = (p + 127) / 255;
                sr = (sa * override_color->r + 127) / 255;
                sg = (sa * override_color->g + 127) / 255;
                sb = (sa * override_color->b + 127) / 255;
            } else {
                sa = ta;
                sr = (t >> 16) & 0xFF;
                sg = (t >> 8) & 0xFF;
                sb = t & 0xFF;
            }
            if (m < 255) {
                sa = (m * sa + 127) / 255;
                sr = (m * sr + 127) / 255;
                sg = (m * sg + 127) / 255;
                sb = (m * sb + 127) / 255;
            }
            const std::uint32_t d = load_pixel(at);
            const std::uint32_t k = 255 - sa;
            const std::uint32_t out_a = std::min<std::uint32_t>(255, sa + ((d >> 24) * k + 127) / 255);
            const std::uint32_t out_r =
                std::min(out_a, sr + (((d >> 16) & 0xFF) * k + 127) / 255);
            const std::uint32_t out_g = std::min(out_a, sg + (((d >> 8) & 0xFF) * k + 127) / 255);
            const std::uint32_t out_b = std::min(out_a, sb + ((d & 0xFF) * k + 127) / 255);
            store_pixel(at, pack_argb(out_a, out_r, out_g, out_b));
        }
    }
}

}  // namespace corvanth::raster
