// The built-in colormaps and categorical palettes, looked up by name.
// Nothing here changes at run time.
#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "colorspace.hpp"

namespace corvanth {

constexpr std::size_t kColormapEntries = 256;
using ColormapTable = std::array<Rgb8, kColormapEntries>;

// An exact, case-sensitive name; failing that, a name ending in "_r" gives
// the table of the name without it, reversed. Only one "_r" is stripped.
std::optional<ColormapTable> colormap_table(std::string_view name);

// Every colormap name in byte order, or those of one category
// ("perceptually_uniform", "sequential", "diverging", "cyclic",
// "miscellaneous"); any other category gives none.
std::vector<std::string_view> list_colormaps(std::optional<std::string_view> category);

std::vector<std::string_view> list_palettes();

// Exact, case-sensitive; palettes have no reversed form.
std::optional<std::vector<Rgb8>> categorical_palette(std::string_view name);

}  // namespace corvanth
