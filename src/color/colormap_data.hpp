// The built-in colormap tables and palettes as constant data. The values
// live in colormap_data.cpp, written by tools/make_colormaps.py.
#pragma once

#include <cstddef>
#include <cstdint>

namespace corvanth::colormap_data {

enum class Category : std::uint8_t {
    PerceptuallyUniform,
    Sequential,
    Diverging,
    Cyclic,
    Miscellaneous,
};

constexpr std::size_t kTableEntries = 256;
constexpr std::size_t kTableBytes = kTableEntries * 3;
constexpr std::size_t kTableCount = 122;
constexpr std::size_t kColormapCount = 127;
constexpr std::size_t kPaletteCount = 25;

struct ColormapEntry {
    const char* name;
    std::uint8_t table;  // index into kTables; aliases share one
    Category category;
};

struct PaletteEntry {
    const char* name;
    std::uint16_t count;
    const char* colors;  // count (r, g, b) triples
};

// Each table is kTableBytes of r, g, b bytes, entry 0 (the low end) first.
extern const char* const kTables[kTableCount];
// Sorted by name in byte order.
extern const ColormapEntry kColormaps[kColormapCount];
extern const PaletteEntry kPalettes[kPaletteCount];

}  // namespace corvanth::colormap_data
