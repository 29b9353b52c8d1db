// Marker stamp tiles: a marker shape pre-rasterised at 8 x 8 sub-pixel
// phases, then copied to every point with blit_tile instead of being filled
// and stroked once per point.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "blit_tile.hpp"
#include "canvas.hpp"
#include "raster_path.hpp"
#include "raster_stroke.hpp"
#include "scene.hpp"

namespace corvanth::raster {

constexpr std::size_t kStampPhases = 8;       // per axis, in eighths of a pixel
constexpr std::size_t kTiledMarkerCount = 64;  // nodes with this many points use tiles
constexpr int kMaxTileSide = 96;
constexpr float kTileMargin = 1.5f;  // pixels of anti-aliasing room on each side

struct StrokePaint {
    Color color;
    RasterStroke stroke;
};

// How a marker node paints its shape.
struct MarkerPaint {
    std::optional<Color> fill;
    std::optional<StrokePaint> stroke;
    FillRule fill_rule = FillRule::NonZero;
    bool colors_stroke = false;  // per-point colours tint the stroke, not the fill
};

MarkerPaint marker_paint(const MarkersNode& node);

struct StampTiles {
    std::vector<ArgbImage> fill_tiles;    // index phase_x + 8 * phase_y
    std::vector<ArgbImage> stroke_tiles;  // empty, or 64 for coloured stroked nodes
    // row_spans of each tile, in the same order.
    std::vector<std::vector<RowSpan>> fill_spans, stroke_spans;
    int width = 0, height = 0;
    float offset_x = 0, offset_y = 0;  // from a tile's top-left corner to the marker centre
};

// Absent when the shape has no finite extent, when a tile would be larger
// than 96 pixels a side, or when a tile cannot be allocated.
std::optional<StampTiles> build_stamp_tiles(const RasterPath& shape, const MarkerPaint& paint,
                                            bool colored, const Affine& transform);

// A point of a marker node and its index, kept beside each other so that a
// band walks its own points in one sequential read.
struct MarkerRef {
    Point p;
    std::uint32_t index = 0;
};

// One stamp per point, in order, each within 1/16 px of its position; only
// the listed points (ascending) when `points` is given: those a band of a
// banded render can reach.
void draw_markers_tiled(Canvas& canvas, const MarkersNode& node, const StampTiles& tiles,
                        const Affine& transform, const CoverageMask* mask,
                        const std::vector<MarkerRef>* points = nullptr);

// The shape filled and stroked at every point.
void draw_markers_direct(Canvas& canvas, const MarkersNode& node, const RasterPath& shape,
                         const MarkerPaint& paint, const Affine& transform,
                         const CoverageMask* mask);

}  // namespace corvanth::raster
