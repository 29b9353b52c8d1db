// What a banded render prepares once, before the bands start, and then only
// reads: images at their target size, the stamp tiles of marker nodes with
// the points each band draws, and long paths with the verbs each band draws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

#include "image_prep.hpp"
#include "path_layout.hpp"
#include "raster_path.hpp"
#include "scene.hpp"
#include "stamp_tiles.hpp"

namespace corvanth::raster {

struct ImageKey {
    const void* buffer = nullptr;  // identity of the shared pixel buffer
    ImageSize size;
    friend bool operator==(const ImageKey&, const ImageKey&) = default;
};

struct ImageKeyHash {
    std::size_t operator()(const ImageKey& key) const {
        std::size_t h = std::hash<const void*>()(key.buffer);
        h ^= std::hash<std::uint64_t>()(std::uint64_t(key.size.width) << 32 | key.size.height) +
             0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
        return h;
    }
};

// A long path prepared once: its conversion (absent: nothing to draw), its
// layout, and per band the verbs whose fill edges or stroke outline can
// reach the band's rows under the transform `t` of the page (ascending).
struct CachedPath {
    std::optional<RasterPath> path;
    PathLayout layout;
    Affine t;
    std::vector<std::vector<std::uint32_t>> fill_bands, stroke_bands;
};

// A marker node with many points prepared once: its stamp tiles and, per
// band, the points whose stamp can reach the band's rows under the page
// transform `t` (ascending; no lists when not bucketed).
struct CachedMarkers {
    StampTiles tiles;
    Affine t;
    std::vector<std::vector<MarkerRef>> bands;
};

struct RenderCache {
    std::unordered_map<const MarkersNode*, CachedMarkers> stamps;
    std::unordered_map<ImageKey, ArgbImage, ImageKeyHash> images;
    // Long paths converted once instead of once per band, with the verbs
    // that reach each band.
    std::unordered_map<const PathNode*, CachedPath> paths;
    std::uint32_t band_rows = 0;  // rows per band of the render (0: not banded)
};

// Paths with at least this many elements are converted once per render.
constexpr std::size_t kCachedPathElements = 256;

// The band of a banded render that `t` draws, when it draws exactly one band
// (of `rows` rows at most) of the page that `cached_t`, the rasteriser
// transform of the page, was prepared for.
std::optional<std::size_t> band_of(const Affine& cached_t, const Affine& t, int rows,
                                   std::uint32_t band_rows);

// The list of `band` in a node's per-band lists: nullptr when the render
// is not banded or the node was not bucketed (draw it whole), an empty list
// past the last band.
template <typename Item>
const std::vector<Item>* band_list(const std::vector<std::vector<Item>>& bands,
                                   std::optional<std::size_t> band) {
    static const std::vector<Item> kNone;
    if (!band || bands.empty()) return nullptr;
    const std::size_t k = band.value_or(0);
    return k < bands.size() ? &bands[k] : &kNone;
}

// Walks the tree with the render's transforms and fills the cache.
void build_render_cache(const std::vector<Node>& nodes, const Affine& transform,
                        RenderCache& cache);

// Groups nested deeper than this are not drawn: no figure comes near it, and
// it bounds the recursion of every walk over the tree and the layers and
// clip masks alive at once.
constexpr std::size_t kMaxGroupDepth = 64;

}  // namespace corvanth::raster
