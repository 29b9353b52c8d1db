// The glyph cache of one render: every glyph of every text node rasterised
// once per distinct face, glyph, size, linear transform and quarter-pixel
// phase, before the bands start, and each glyph's place on the page. Built
// on the calling thread (the masks themselves on the worker pool) and only
// read afterwards, so the bands share it without a lock.
//
// Bounded: masks larger than kMaxGlyphMaskSide pixels a side are never made,
// and once the masks of a render hold kGlyphCacheBytes, the glyphs whose masks
// would not fit are drawn from their outlines, as every glyph was before.
//
// It lives for one render and is dropped with it. Building it for 32,000
// glyphs of 20 distinct characters takes about 3 ms, half of it the walk
// that any cache needs to place the glyphs; a cache kept across exports
// would save the other half (well under 1 % of such an export, whose PNG
// encoding dominates) at the price of a process-wide lock, memory held
// between exports, and fonts followed beyond the scenes that own them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "affine.hpp"
#include "glyph_mask.hpp"
#include "glyph_source.hpp"
#include "raster_path.hpp"
#include "scene.hpp"

namespace corvanth::raster {

constexpr std::size_t kGlyphCacheBytes = std::size_t(64) << 20;
constexpr int kMaxGlyphMaskSide = 256;

struct GlyphCacheLimits {
    std::size_t bytes = kGlyphCacheBytes;
    int max_side = kMaxGlyphMaskSide;
};

// Where a glyph's mask goes, or which glyph is drawn from its outline.
struct GlyphPlacement {
    static constexpr std::uint32_t kFromOutline = 0xFFFFFFFFu;
    std::int32_t x = 0, y = 0;  // the page pixel of the mask's top-left corner
    std::uint32_t mask = kFromOutline;
    std::uint32_t run = 0, glyph = 0;  // the glyph in its node
};

// A text node's glyphs in drawing order; glyphs that draw nothing (spaces)
// are left out.
struct PreparedText {
    Affine t;                          // the node's transform in the page
    std::uint32_t begin = 0, end = 0;  // its placements
    Box box;                           // the page pixels its masks cover
    bool outlines = false;             // some glyph is drawn from its outline
};

struct GlyphFace {
    const void* identity = nullptr;  // the font buffer's address
    std::uint32_t index = 0;
    GlyphFont font;
};

struct GlyphCache {
    std::vector<GlyphFace> faces;
    std::vector<GlyphMask> masks;
    std::vector<GlyphPlacement> placements;
    std::unordered_map<const TextNode*, PreparedText> nodes;
    std::size_t mask_bytes = 0;  // coverage bytes held by `masks`

    // The opened face of a run's font (every run of a prepared node has one).
    const GlyphFont& font(const FontData& data) const;
};

// Walks the tree with the render's transforms (groups compose theirs) and
// prepares every text node. Throws std::runtime_error when a run's font
// does not open, as drawing it would.
void build_glyph_cache(const std::vector<Node>& nodes, const Affine& transform, GlyphCache& cache,
                       const GlyphCacheLimits& limits = {});

}  // namespace corvanth::raster
