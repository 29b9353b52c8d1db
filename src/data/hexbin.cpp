#include "hexbin.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "alloc_guard.hpp"
#include "bin_counting.hpp"

namespace corvanth::data {

namespace {

double square(double d) { return d * d; }

struct Span {
    double min, max;
};

// Orders the two bounds; an empty or NaN span is widened by 10% of each
// bound, or to (-0.1, 0.1) around zero.
Span widened_span(double a, double b) {
    Span s = a <= b ? Span{a, b} : Span{b, a};
    if (!(s.max > s.min)) {
        if (s.min == 0.0 && s.max == 0.0) return Span{-0.1, 0.1};
        s.min -= std::fabs(s.min) * 0.1;
        s.max += std::fabs(s.max) * 0.1;
    }
    return s;
}

struct Lattices {
    std::size_t nx, ny;  // lattice A is (nx + 1) x (ny + 1), lattice B nx x ny
    double xmin, ymin, sx, sy;

    std::size_t a_count() const { return (nx + 1) * (ny + 1); }
    std::size_t total() const { return a_count() + nx * ny; }

    // The index of the nearest centre of (x, y) in the result list, or
    // kNoBin when that centre lies outside its lattice. Bounds are tested
    // on the doubles, so a NaN or huge quotient is never converted.
    std::size_t nearest_centre(double x, double y) const {
        const double u = (x - xmin) / sx, v = (y - ymin) / sy;
        const double ja = std::round(u), ka = std::round(v);
        const double jb = std::floor(u), kb = std::floor(v);
        const double da = square(u - ja) + 3.0 * square(v - ka);
        const double db = square(u - jb - 0.5) + 3.0 * square(v - kb - 0.5);
        if (da <= db) {
            if (!(ja >= 0.0 && ja <= double(nx) && ka >= 0.0 && ka <= double(ny))) return kNoBin;
            return std::size_t(ka) * (nx + 1) + std::size_t(ja);
        }
        if (!(jb >= 0.0 && jb < double(nx) && kb >= 0.0 && kb < double(ny))) return kNoBin;
        return a_count() + std::size_t(kb) * nx + std::size_t(jb);
    }
};

}  // namespace

Refusable<Hexbin> hexbin(std::span<const double> xs, std::span<const double> ys,
                         std::uint32_t gridsize, const BinBox& box) {
    const std::size_t nx = std::max<std::uint32_t>(gridsize, 1);
    const std::size_t ny =
        std::max<std::size_t>(1, std::size_t(std::floor(double(nx) / std::sqrt(3.0))));
    // Sizes in doubles: for the largest grid sizes the cell count passes 2^64.
    const double cells = double(nx + 1) * double(ny + 1) + double(nx) * double(ny);
    const std::string what = std::to_string(nx + 1) + " x " + std::to_string(ny + 1) + " and " +
                             std::to_string(nx) + " x " + std::to_string(ny) + " hexagon centres";
    if (auto refusal = check_allocation("hexbin", what, cells * double(sizeof(HexCell))))
        return *refusal;

    const Span x = widened_span(box.xlo, box.xhi);
    const Span y = widened_span(box.ylo, box.yhi);
    // Padding in x only, so points on the right edge stay inside.
    const double e = (x.max - x.min) * 1e-9;
    Lattices lat{nx, ny, x.min - e, y.min, 0.0, 0.0};
    lat.sx = (x.max + e - lat.xmin) / double(nx);
    lat.sy = (y.max - y.min) / double(ny);

    const std::vector<double> counts = count_into_bins<2>({xs, ys}, lat.total(), [&](double x, double y) {
        if (!std::isfinite(x) || !std::isfinite(y)) return kNoBin;
        return lat.nearest_centre(x, y);
    });

    Hexbin out;
    out.sx = lat.sx;
    out.sy = lat.sy;
    out.cells.reserve(lat.total());
    for (std::size_t k = 0; k <= ny; ++k)
        for (std::size_t j = 0; j <= nx; ++j)
            out.cells.push_back({lat.xmin + lat.sx * double(j), lat.ymin + lat.sy * double(k),
                                 counts[out.cells.size()]});
    for (std::size_t k = 0; k < ny; ++k)
        for (std::size_t j = 0; j < nx; ++j)
            out.cells.push_back({lat.xmin + lat.sx * (double(j) + 0.5),
                                 lat.ymin + lat.sy * (double(k) + 0.5),
                                 counts[out.cells.size()]});
    return out;
}

}  // namespace corvanth::data

