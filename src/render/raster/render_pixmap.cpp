#include "render_pixmap.hpp"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include "background_release.hpp"
#include "canvas.hpp"
#include "checked_size.hpp"
#include "glyph_cache.hpp"
#include "parallel.hpp"
#include "render_cache.hpp"
#include "render_node.hpp"
#include "scene_work.hpp"

namespace corvanth::raster {

namespace {

constexpr double kRasterByteLimit = 4e9;

// A band is drawn in regions at most this wide (cairo's surfaces stop at
// 32767) and of at most this many pixels: group layers and clip masks are
// region-sized, and a tall single-band page must not need page-sized ones.
constexpr std::uint32_t kMaxRegionWidth = 8192;
constexpr std::uint32_t kMaxRegionPixels = 1u << 22;

std::uint32_t side_pixels(double scale, double side) {
    const double v = std::round(scale * side);
    if (!(v > 1.0)) return 1;
    if (v >= 4294967295.0) return 0xFFFFFFFFu;
    return static_cast<std::uint32_t>(v);
}

std::string one_decimal(double v) {
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 1);
    return std::string(buffer, result.ptr);
}

struct BandJob {
    const Scene& scene;
    Pixmap& out;
    std::uint32_t fill_word;  // the page fill as an ARGB32 word
    Affine base;
    const RenderCache* cache;
    const GlyphCache* glyphs;
};

// The raster's bytes, cleared. They grow in steps with a look at
// cancellation between them: clearing a page of a gigabyte or more (and
// faulting its memory in) takes a large part of a second, too long for
// Ctrl-C to wait. The capacity is taken at once, so growing never moves it.
// No huge pages are asked for: on a busy machine one huge-page fault may
// stall on memory compaction for longer than Ctrl-C may wait.
Bytes cleared_raster(std::size_t bytes) {
    constexpr std::size_t kStep = std::size_t(32) << 20;
    Bytes out;
    out.reserve(bytes);
    while (out.size() < bytes) {
        if (parallel::cancel_requested()) {
            release_in_background(std::move(out));
            throw parallel::Cancelled();
        }
        out.resize(std::min(bytes, out.size() + kStep));
    }
    return out;
}

// Draws the tree into one region of the page: columns [x0, x0 + w), rows
// [y0, y0 + h), offset by whole pixels so it samples like a whole page.
void render_region(const BandJob& job, std::uint32_t x0, std::uint32_t y0, std::uint32_t w,
                   std::uint32_t h) {
    const std::ptrdiff_t stride = std::ptrdiff_t(job.out.width) * 4;
    std::uint8_t* origin = job.out.pixels.data() + std::ptrdiff_t(y0) * stride + std::ptrdiff_t(x0) * 4;
    std::optional<Canvas> canvas = Canvas::over(origin, int(w), int(h), stride);
    if (!canvas) return;
    Affine t = job.base;
    t.e -= x0;
    t.f -= y0;
    for (const Node& node : job.scene.nodes) {
        parallel::throw_if_cancelled();
        render_node(*canvas, node, t, nullptr, job.cache, job.glyphs);
    }
}

// Band k: fill its rows, draw the whole tree into them, convert them to
// R, G, B, A bytes; the work stops between nodes once cancelled.
void render_pixmap_banded(const BandJob& job, const BandPlan& plan, std::uint32_t k) {
    const std::uint32_t W = job.out.width, H = job.out.height;
    const std::uint32_t first = k * plan.rows_per_band;
    const std::uint32_t rows = std::min(plan.rows_per_band, H - first);
    const std::uint32_t region_width = std::min(kMaxRegionWidth, W);
    const std::uint32_t region_rows =
        std::clamp(kMaxRegionPixels / region_width, 1u, std::uint32_t(kMaxSurfaceSide));
    // Row by row of regions, so that a page drawn as one band is still done
    // in steps a cancellation can fall between.
    for (std::uint32_t y = 0; y < rows; y += region_rows) {
        parallel::throw_if_cancelled();
        const std::uint32_t h = std::min(region_rows, rows - y);
        std::uint8_t* strip = job.out.pixels.data() + std::size_t(first + y) * W * 4;
        const std::size_t count = std::size_t(h) * W;
        if (job.fill_word == 0)
            std::memset(strip, 0, count * 4);
        else
            std::fill_n(strip, count * 4, std::uint8_t(0xFF));
        for (std::uint32_t x = 0; x < W; x += region_width)
            render_region(job, x, first + y, std::min(region_width, W - x), h);
        argb_to_rgba(strip, count);
    }
}

}  // namespace

double usable_scale(double scale) { return std::isfinite(scale) && scale > 0.0 ? scale : 1.0; }

Result<RasterSize> raster_size(double page_width, double page_height, double scale) {
    const RasterSize size{side_pixels(scale, page_width), side_pixels(scale, page_height)};
    const double bytes = double(size.width) * double(size.height) * 4.0;
    if (bytes > kRasterByteLimit)
        return make_error("raster would be " + std::to_string(size.width) + " x " +
                          std::to_string(size.height) + " px (" + one_decimal(bytes / 1e9) +
                          " GB, limit 4 GB); reduce the figure size or the dpi");
    return size;
}

BandPlan plan_bands(RasterSize size, std::uint64_t work) {
    const std::uint64_t pixels = std::uint64_t(size.width) * size.height;
    const std::uint32_t bands = (size.height + kBandRows - 1) / kBandRows;
    if (pixels >= kBandingMinPixels && work >= kBandingMinWork && bands >= 2) {
        const std::uint32_t rows = (size.height + bands - 1) / bands;
        return {rows, (size.height + rows - 1) / rows, true};
    }
    return {size.height, 1, false};
}

Result<Pixmap> render_pixmap(const Scene& scene, bool transparent, double scale) {
    scale = usable_scale(scale);
    Result<RasterSize> size = raster_size(scene.width, scene.height, scale);
    if (!size) return make_error(size.error());
    const std::uint64_t work = scene_work(scene.nodes, Affine::scale(scale, scale));
    return render_pixmap_planned(scene, transparent, scale, plan_bands(*size, work));
}

Result<Pixmap> render_pixmap_planned(const Scene& scene, bool transparent, double scale,
                                     const BandPlan& plan, bool glyph_cache) {
    scale = usable_scale(scale);
    Result<RasterSize> size = raster_size(scene.width, scene.height, scale);
    if (!size) return make_error(size.error());
    const std::uint32_t W = size->width, H = size->height;
    const std::optional<std::size_t> bytes = checked_mul(W, H, 4u);
    const std::optional<std::size_t> stride = checked_mul(W, 4u);
    if (!bytes || !stride || *stride > std::size_t(INT_MAX))
        return make_error("cannot allocate a " + std::to_string(W) + " x " + std::to_string(H) +
                          " px raster");

    Pixmap out{W, H, cleared_raster(*bytes)};
    const Affine base = Affine::scale(scale, scale);
    BandPlan used = plan;
    if (used.rows_per_band == 0 || std::uint64_t(used.rows_per_band) * used.bands < H)
        used = {H, 1, used.banded};
    std::optional<RenderCache> cache;
    if (plan.banded) {
        cache.emplace();
        cache->band_rows = used.rows_per_band;
        build_render_cache(scene.nodes, base, *cache);
    }
    // Banded or not: a page drawn as one band still repeats its glyphs.
    GlyphCache glyphs;
    if (glyph_cache) build_glyph_cache(scene.nodes, base, glyphs);
    const BandJob job{scene, out, transparent ? 0u : 0xFFFFFFFFu, base,
                      cache ? &*cache : nullptr, glyph_cache ? &glyphs : nullptr};
    try {
        parallel::for_each_index(used.bands, [&](std::size_t k) {
            render_pixmap_banded(job, used, static_cast<std::uint32_t>(k));
        });
    } catch (const parallel::Cancelled&) {
        release_in_background(std::move(out.pixels));
        throw;
    }
    return out;
}

}  // namespace corvanth::raster
