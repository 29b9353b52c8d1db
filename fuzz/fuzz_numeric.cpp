// The numeric services over arbitrary arrays and arguments: range scans,
// histogram, hist2d, hexbin, KDE, contour lines and filled contours,
// map_colors and the 3D projection. Grid sizes stay within the fuzzer's
// memory budget; results are checked for their promised shapes.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "contour_lines.hpp"
#include "contourf.hpp"
#include "fuzz_input.hpp"
#include "hexbin.hpp"
#include "hist2d.hpp"
#include "histogram.hpp"
#include "interp.hpp"
#include "kde.hpp"
#include "output_checks.hpp"
#include "projection.hpp"
#include "ranges.hpp"
#include "scale.hpp"

using namespace corvanth;
using fuzz::FuzzInput;
using fuzz::require;

namespace {

// Scale names handed to ScaleFn::parse: plain ones, symlog with parameters that are positive,
// zero, negative or infinite, and an empty name.
constexpr const char* kNorms[] = {"linear", "log", "logit", "symlog", "symlog:2",
                                  "symlog:0", "symlog:-3", "symlog:inf", "log2", ""};

// Values a data set holds: mostly ordinary, often extreme or not finite.
std::vector<double> values(FuzzInput& in, std::size_t max_count) {
    // The count is drawn from [0, max_count], so an empty data set is one of the cases.
    std::vector<double> out(in.below(max_count + 1));
    // A first byte below 150 gives a small value, the next byte read as signed and divided by 16,
    // a step of 1/16 from -8 to 7.9375 (byte 0xF0 gives -16/16 = -1). Any other first byte gives
    // in.number(), which may be extreme or not finite.
    for (double& v : out) v = in.byte() < 150 ? double(std::int8_t(in.byte())) / 16.0 : in.number();
    return out;
}

data::BinBox box(FuzzInput& in) {
    // Half the time a fixed square from -4 to 4; otherwise four arbitrary numbers, in any order
    // and possibly not finite.
    if (in.flag()) return data::BinBox{-4.0, 4.0, -4.0, 4.0};
    return data::BinBox{in.number(), in.number(), in.number(), in.number()};
}

// A pointer to the accepted result held in the variant, or null when the call refused its input.
template <typename T>
const T* accepted(const data::Refusable<T>& outcome) {
    return std::get_if<T>(&outcome);
}

void ranges(FuzzInput& in) {
    const std::vector<double> xs = values(in, 200), ys = values(in, 200);
    (void)data_range(xs);
    (void)positive_range(xs);
    (void)paired_range(xs, ys);
    // The flag is passed through unchanged; a range that is returned must not be reversed.
    if (const auto r = offset_range(xs, ys, in.flag())) require(r->min <= r->max, "offset range");
    if (const auto r = data_range(xs))
        require(std::isfinite(r->min) && std::isfinite(r->max) && r->min <= r->max, "data range");
}

void histogram(FuzzInput& in) {
    const std::vector<double> xs = values(in, 300);
    // Zero bins is included.
    const auto bins = std::uint32_t(in.below(300));
    std::optional<data::ValueRange> range;
    if (in.flag()) range = data::ValueRange{in.number(), in.number()};
    const auto outcome = data::histogram(xs, bins, range, in.flag());
    if (const auto* h = accepted(outcome))
        require(h->edges.size() == h->counts.size() + 1, "histogram edges and counts");
}

void hist2d(FuzzInput& in) {
    const std::vector<double> xs = values(in, 300), ys = values(in, 300);
    const auto nx = std::uint32_t(in.below(200)), ny = std::uint32_t(in.below(200));
    const auto outcome = data::hist2d(xs, ys, nx, ny, box(in));
    if (const auto* counts = accepted(outcome)) {
        // Counts come back as one value per cell, nx times ny of them. Only an upper bound is
        // checked on the total: the number of x,y pairs, the length of the shorter list.
        require(counts->size() == std::size_t(nx) * ny, "hist2d size");
        double total = 0;
        for (const double c : *counts) total += c;
        require(total <= double(std::min(xs.size(), ys.size())), "hist2d counts more points");
    }
}

void hexbin(FuzzInput& in) {
    const std::vector<double> xs = values(in, 300), ys = values(in, 300);
    // The result is not checked; the call only has to return.
    const auto gridsize = std::uint32_t(in.below(200));
    (void)data::hexbin(xs, ys, gridsize, box(in));
}

void kde(FuzzInput& in) {
    const std::vector<double> samples = values(in, 200), grid = values(in, 200);
    const double bandwidth = in.number();
    (void)data::kde_bandwidth(samples, bandwidth);
    // Only the shape is checked: one density value per grid point.
    require(data::gaussian_kde(samples, grid, bandwidth).size() == grid.size(), "kde size");
}

void contours(FuzzInput& in) {
    const auto w = std::uint32_t(in.below(24)), h = std::uint32_t(in.below(24));
    // Either exactly w times h values, or any length below 80, so the field's size can disagree
    // with its stated shape.
    std::vector<double> field(in.flag() ? std::size_t(w) * h : in.below(80));
    for (double& v : field) v = in.byte() < 200 ? in.byte() / 16.0 : in.number();
    const std::vector<double> levels = values(in, 10);
    if (in.flag()) {
        (void)data::contour_lines(field, w, h, levels);
        return;
    }
    // Usually four bytes per band, with one more band than there are levels (3 levels give 16
    // bytes); otherwise any length below 64.
    std::vector<std::uint8_t> band_lut(in.byte() < 200 ? 4 * (levels.size() + 1) : in.below(64));
    for (std::uint8_t& b : band_lut) b = in.byte();
    const auto upsample = std::uint32_t(in.below(6));
    const auto outcome = data::contourf_image(field, w, h, levels, band_lut, upsample);
    if (const auto* image = accepted(outcome))
        require(image->rgba.size() == image->width * image->height * 4, "contourf image size");
}

void map_colors(FuzzInput& in) {
    const std::vector<double> xs = values(in, 300);
    const double vmin = in.number(), vmax = in.number();
    const auto indices = map_color_indices(xs, vmin, vmax, ScaleFn::parse(in.pick(kNorms)));
    require(indices.size() == xs.size(), "map_colors size");
    // Each index must be a colormap entry or the missing-color index, never above it.
    for (const std::uint16_t i : indices) require(i <= kMissingColor, "map_colors index");
}

void projection(FuzzInput& in) {
    const std::vector<double> xs = values(in, 100), ys = values(in, 100), zs = values(in, 100);
    const double elev = in.number(), azim = in.number();
    const DataBox data_box{in.number(), in.number(), in.number(),
                           in.number(), in.number(), in.number()};
    const ScreenMap screen{in.number(), in.number(), in.number(), in.number(), in.number()};
    const Projected p = project3d(xs, ys, zs, make_camera(elev, azim), data_box, screen);
    // Sizes are expected to follow the shortest list: lengths 5, 3 and 7 give 3 projected points.
    const std::size_t n = std::min({xs.size(), ys.size(), zs.size()});
    require(p.x.size() == n && p.y.size() == n && p.depth.size() == n, "project3d sizes");
    (void)cube_screen_bbox(elev, azim);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    FuzzInput in(bytes, size);
    // Eight choices; the value 7 falls to the default case.
    switch (in.below(8)) {
        case 0: ranges(in); break;
        case 1: histogram(in); break;
        case 2: hist2d(in); break;
        case 3: hexbin(in); break;
        case 4: kde(in); break;
        case 5: contours(in); break;
        case 6: map_colors(in); break;
        default: projection(in); break;
    }
    return 0;
}
