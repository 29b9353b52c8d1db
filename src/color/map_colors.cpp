// Data values to LUT entries under a norm: the one hot loop of the colour
// code. Built with -fno-trapping-math (see CMakeLists.txt) so the
// branch-free body vectorises; the arithmetic and its results are unchanged.
#include <cmath>
#include <limits>
#include <string>

#include "interp.hpp"
#include "lut.hpp"

namespace corvanth {

namespace {

// The body of the value loop for one norm: branch-free so it vectorises
// for the linear norm.
template <typename Transform>
void map_indices(const std::vector<double>& values, double lo, double span, Transform transform,
                 std::uint16_t* out) {
    const std::size_t n = values.size();
    for (std::size_t i = 0; i < n; ++i) {
        const double s = transform(values[i]);
        double t = (s - lo) / span;
        t = t > 0.0 ? t : 0.0;  // NaN (from a NaN lo) goes to 0 as well
        t = t < 1.0 ? t : 1.0;
        const std::uint32_t index = lut_index(static_cast<float>(t));
        const bool finite = std::fabs(s) <= std::numeric_limits<double>::max();  // false for NaN
        out[i] = finite ? static_cast<std::uint16_t>(index) : kMissingColor;
    }
}

}  // namespace

Status check_lut_size(std::size_t size) {
    if (size >= kLutBytes) return ok_status();
    return make_error("lut must hold at least 1024 bytes, got " + std::to_string(size));
}

std::vector<std::uint16_t> map_color_indices(const std::vector<double>& values, double vmin,
                                             double vmax, const ScaleFn& norm) {
    const double lo = norm(vmin), hi = norm(vmax);
    const double span = lo < hi ? hi - lo : 1.0;
    std::vector<std::uint16_t> indices(values.size());
    std::uint16_t* out = indices.data();
    switch (norm.kind) {
        case ScaleFn::Kind::Log: map_indices(values, lo, span, scale_log, out); break;
        case ScaleFn::Kind::Logit: map_indices(values, lo, span, scale_logit, out); break;
        case ScaleFn::Kind::SymLog:
            map_indices(values, lo, span,
                        [h = norm.threshold](double v) { return scale_symlog(v, h); }, out);
            break;
        case ScaleFn::Kind::Linear: map_indices(values, lo, span, scale_linear, out); break;
    }
    return indices;
}

}  // namespace corvanth
