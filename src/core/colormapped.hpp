// Colormapped images: a field of numbers normalised through a scale and
// coloured from a 1024-byte RGBA lookup table, with the orientation baked
// into the pixel order.
#pragma once

#include <cmath>
#include <cstdint>
#include <span>
#include <string_view>

#include "lut.hpp"
#include "result.hpp"
#include "scale.hpp"
#include "scene.hpp"

namespace corvanth {

// (s - lo) / span clamped to [0, 1] as a float; NaN stays NaN. Selects, not
// early returns, so that a loop over pixels vectorises.
inline float normalise(double s, double lo, double span) {
    double t = (s - lo) / span;
    t = t < 0.0 ? 0.0 : t;
    t = t > 1.0 ? 1.0 : t;
    return static_cast<float>(t);
}

// The norm of one image: lo = T(vmin), span = T(vmax) - lo when lo < T(vmax),
// else 1.0, so a reversed, empty or NaN range never divides by zero or flips.
struct ColorMapper {
    ScaleFn norm;
    double lo = 0.0;
    double span = 1.0;

    static ColorMapper make(std::string_view norm_name, double vmin, double vmax);

    // t = (s - lo) / span clamped to [0, 1], for a scaled value s = norm(v)
    // that is finite; NaN stays NaN.
    float normalised(double s) const { return normalise(s, lo, span); }
};

struct ColormappedImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    double vmin = 0.0, vmax = 1.0;
    std::string_view norm = "linear";
    bool origin_upper = true;  // data row 0 at the top, else at the bottom
    bool flip_x = false;
};

struct ImageRect {
    double x = 0, y = 0, w = 0, h = 0;
};

// The image node; an error naming the argument when values hold fewer than
// width * height entries or the LUT fewer than 1024 bytes. The node keeps
// the normalised field (NaN where transparent) and the LUT for resampling.
Result<ImageNode> build_colormapped_image(std::span<const double> values, const Bytes& lut,
                                          const ColormappedImage& image, const ImageRect& rect);

}  // namespace corvanth
