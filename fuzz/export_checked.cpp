#include "export_checked.hpp"

#include <algorithm>
#include <cmath>

#include "export_png.hpp"
#include "export_svg.hpp"
#include "output_checks.hpp"

namespace corvanth::fuzz {

namespace {

// Rasters up to this many pixels are rendered on every input.
constexpr double kRasterBudget = 3e5;
// Rasters beyond this many pixels must be refused by the size guard.
constexpr double kSurelyRefused = 4e9;

// The raster's size as the renderer takes it: a side that rounds to less
// than two pixels (zero, negative) is one pixel.
double raster_pixels(const Scene& scene, double dpi) {
    const double scale = (std::isfinite(dpi) && dpi > 0.0 ? dpi : 72.0) / 72.0;
    const auto side = [&](double points) { return std::max(1.0, std::round(points * scale)); };
    return side(scene.width) * side(scene.height);
}

}  // namespace

void export_checked(const Scene& scene, double dpi, const pdf::PdfOptions& pdf_options) {
    const double pixels = raster_pixels(scene, dpi);
    const bool sized = std::isfinite(scene.width) && std::isfinite(scene.height);
    if (!sized) {
        (void)raster::scene_to_png(scene, dpi, false);
    } else if (pixels > kSurelyRefused) {
        require(!raster::scene_to_png(scene, dpi, false), "a huge raster was not refused");
    } else if (pixels <= kRasterBudget) {
        const Result<Bytes> png = raster::scene_to_png(scene, dpi, dpi > 100.0);
        if (png) check_png(*png);
    }
    check_svg(svg::scene_to_svg(scene, pdf_options.dpi));
    const Result<Bytes> pdf = pdf::scene_to_pdf(scene, pdf_options);
    if (pdf) check_pdf(*pdf);
}

}  // namespace corvanth::fuzz
