#include "contourf.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "alloc_guard.hpp"
#include "grid_check.hpp"
#include "parallel.hpp"

namespace corvanth::data {

namespace {

constexpr std::size_t kRowsPerTask = 16;

// The band rule "the smallest k in 1..n-2 with val < edges[k], minus one;
// n - 2 when there is none", answered by binary search. Searching the
// running maximum of the inner edges gives that same k even for edges that
// are not ascending (the first k whose running maximum passes val is the
// first k whose own edge does), and NaN edges, which no value is below, are
// skipped by the running maximum.
class BandFinder {
public:
    explicit BandFinder(std::span<const double> edges) {
        double running = -INFINITY;
        for (std::size_t k = 1; k + 1 < edges.size(); ++k) {
            if (edges[k] > running) running = edges[k];
            inner_max_.push_back(running);
        }
    }

    std::size_t band(double val) const {
        // First running maximum above val; its position in the inner edges
        // is k - 1, which is the band.
        return std::size_t(std::upper_bound(inner_max_.begin(), inner_max_.end(), val) -
                           inner_max_.begin());
    }

private:
    std::vector<double> inner_max_;  // for k = 1..n-2
};

struct Field {
    std::span<const double> v;
    std::size_t w, h;
    double at(std::size_t c, std::size_t r) const { return v[r * w + c]; }
};

void fill_row(const Field& f, std::size_t i, std::size_t out_w, std::size_t out_h, double g,
              double lower, double upper, const BandFinder& bands,
              std::span<const std::uint8_t> lut, std::uint8_t* row) {
    const double y = double(out_h - 1 - i) / g;  // flipped: output row 0 shows the last data row
    const std::size_t r0 = std::size_t(std::floor(y));
    const double fy = y - double(r0);
    const std::size_t r1 = std::min(r0 + 1, f.h - 1);
    for (std::size_t j = 0; j < out_w; ++j) {
        const double x = double(j) / g;
        const std::size_t c0 = std::size_t(std::floor(x));
        const double fx = x - double(c0);
        const std::size_t c1 = std::min(c0 + 1, f.w - 1);
        const double v00 = f.at(c0, r0), v10 = f.at(c1, r0);
        const double v01 = f.at(c0, r1), v11 = f.at(c1, r1);
        if (!(std::isfinite(v00) && std::isfinite(v10) && std::isfinite(v01) &&
              std::isfinite(v11)))
            continue;
        const double a = v00 + fx * (v10 - v00);
        const double b = v01 + fx * (v11 - v01);
        const double val = a + fy * (b - a);
        if (val < lower || val > upper) continue;
        const std::uint8_t* colour = lut.data() + 4 * bands.band(val);
        std::copy(colour, colour + 4, row + 4 * j);
    }
}

}  // namespace

Refusable<FilledContourImage> contourf_image(std::span<const double> values, std::uint32_t w,
                                             std::uint32_t h, std::span<const double> edges,
                                             std::span<const std::uint8_t> band_lut,
                                             std::uint32_t upsample) {
    if (auto refusal = check_grid("contourf_image", w, h, values.size())) return *refusal;
    FilledContourImage out;
    if (w < 2 || h < 2 || edges.size() < 2) return out;

    const std::uint64_t g = std::max<std::uint32_t>(upsample, 1);
    const std::uint64_t out_w = g * (w - 1) + 1, out_h = g * (h - 1) + 1;
    const std::string what = std::to_string(out_w) + " x " + std::to_string(out_h) + " px";
    if (auto refusal =
            check_allocation("contourf_image", what, double(out_w) * double(out_h) * 4.0))
        return *refusal;
    const std::size_t band_count = edges.size() - 1;
    if (band_lut.size() / 4 < band_count)
        return invalid_value("contourf_image: band_lut has " + std::to_string(band_lut.size()) +
                             " bytes but the " + std::to_string(band_count) +
                             " bands need 4 bytes each (" + std::to_string(4 * band_count) +
                             ")");

    out.width = out_w;
    out.height = out_h;
    out.rgba.assign(out_w * out_h * 4, 0);
    const double first = edges.front(), last = edges.back();
    const double eps = std::fabs(last - first) * 1e-9;
    const BandFinder bands(edges);
    const Field field{values, w, h};
    const std::size_t tasks = (out_h + kRowsPerTask - 1) / kRowsPerTask;
    parallel::for_each_index(tasks, [&](std::size_t t) {
        const std::size_t end = std::min<std::size_t>(out_h, (t + 1) * kRowsPerTask);
        for (std::size_t i = t * kRowsPerTask; i < end; ++i)
            fill_row(field, i, out_w, out_h, double(g), first - eps, last + eps, bands,
                     band_lut, out.rgba.data() + i * out_w * 4);
    });
    return out;
}

}  // namespace corvanth::data
