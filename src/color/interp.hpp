// Colormaps from (position, colour) stops, the 1024-byte RGBA lookup table
// (LUT) and the mapping of data values through a LUT under a norm.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "bytes.hpp"
#include "colorspace.hpp"
#include "registry.hpp"
#include "result.hpp"
#include "scale.hpp"

namespace corvanth {

enum class InterpolationSpace { Oklab, Lab, Linear, Srgb };

// "lab", "linear" and "srgb" (exact, case-sensitive); anything else is Oklab.
InterpolationSpace parse_interpolation_space(std::string_view name);

struct ColorStop {
    double position = 0.0;
    Rgb8 color{};
};

// A 256-entry table interpolated between the stops in the given space. Stops
// are sorted stably under the IEEE total order; positions are not clamped.
// Fails only when there are no stops.
Result<ColormapTable> table_from_stops(std::vector<ColorStop> stops, InterpolationSpace space);

// The RGBA LUT of a 256-entry table with one alpha for every entry.
Result<Bytes> colormap_rgba_lut(const std::vector<Rgb8>& table, double alpha);

// A LUT handed in from outside must cover all 256 entries; longer is accepted
// and only its first 1024 bytes are read.
Status check_lut_size(std::size_t size);

// The LUT entry of each value under the norm: 0..255, or kMissingColor for
// a value whose normalised form is not finite. Needs no LUT of its own.
constexpr std::uint16_t kMissingColor = 256;
std::vector<std::uint16_t> map_color_indices(const std::vector<double>& values, double vmin,
                                             double vmax, const ScaleFn& norm);

}  // namespace corvanth
