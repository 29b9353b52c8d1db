// Lookups over the generated registry (colormap_data.cpp), walked in its
// byte order of names.
#include "registry.hpp"

#include <utility>

#include "colormap_data.hpp"

namespace corvanth {

namespace {

using colormap_data::Category;

constexpr std::string_view kSuffixReversed = "_r";

// list_colormaps compares the requested category with these strings exactly.
constexpr std::pair<std::string_view, Category> kCategoryNames[] = {
    {"perceptually_uniform", Category::PerceptuallyUniform},
    {"sequential", Category::Sequential},
    {"diverging", Category::Diverging},
    {"cyclic", Category::Cyclic},
    {"miscellaneous", Category::Miscellaneous},
};

const colormap_data::ColormapEntry* find_colormap(std::string_view name) {
    // A linear scan that returns the first exact match; the byte-order sorting is not used for
    // searching.
    for (const auto& entry : colormap_data::kColormaps)
        if (name == entry.name) return &entry;
    return nullptr;
}

ColormapTable read_table(const colormap_data::ColormapEntry& entry, bool reversed) {
    // Aliases point at the same table index, so they read identical bytes.
    const auto* bytes =
        reinterpret_cast<const std::uint8_t*>(colormap_data::kTables[entry.table]);
    ColormapTable table;
    for (std::size_t i = 0; i < kColormapEntries; ++i) {
        // Reversing only changes the read index: entry 0 of a reversed table comes from source
        // entry 255.
        const std::size_t source = reversed ? kColormapEntries - 1 - i : i;
        table[i] = {bytes[3 * source], bytes[3 * source + 1], bytes[3 * source + 2]};
    }
    return table;
}

}  // namespace

std::optional<ColormapTable> colormap_table(std::string_view name) {
    // The exact name is tried first, so a registered name that itself ends in _r is never
    // reversed.
    if (const auto* entry = find_colormap(name)) return read_table(*entry, false);
    if (name.ends_with(kSuffixReversed)) {
        name.remove_suffix(kSuffixReversed.size());
        // Only one suffix goes: a name ending in _r_r is looked up with one _r still attached,
        // which succeeds only if that is a registered name.
        if (const auto* entry = find_colormap(name)) return read_table(*entry, true);
    }
    return std::nullopt;
}

std::vector<std::string_view> list_colormaps(std::optional<std::string_view> category) {
    std::vector<std::string_view> names;
    std::optional<Category> wanted;
    if (category) {
        for (const auto& [text, code] : kCategoryNames)
            if (*category == text) wanted = code;
        // An unrecognised category yields an empty list, not every name.
        if (!wanted) return names;
    }
    for (const auto& entry : colormap_data::kColormaps)
        if (!wanted || entry.category == *wanted) names.emplace_back(entry.name);
    return names;
}

std::vector<std::string_view> list_palettes() {
    std::vector<std::string_view> names;
    // Palettes are listed in kPalettes order.
    for (const auto& palette : colormap_data::kPalettes) names.emplace_back(palette.name);
    return names;
}

std::optional<std::vector<Rgb8>> categorical_palette(std::string_view name) {
    for (const auto& palette : colormap_data::kPalettes) {
        if (name != palette.name) continue;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(palette.colors);
        // Each palette holds count colours of three bytes each.
        std::vector<Rgb8> colors(palette.count);
        for (std::size_t i = 0; i < colors.size(); ++i)
            colors[i] = {bytes[3 * i], bytes[3 * i + 1], bytes[3 * i + 2]};
        return colors;
    }
    return std::nullopt;
}

}  // namespace corvanth
