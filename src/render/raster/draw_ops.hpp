// The drawing operations of the renderer on a canvas: fill, stroke, image,
// each optionally through a coverage mask, and filling a clip mask.
#pragma once

#include <span>

#include "canvas.hpp"
#include "color.hpp"
#include "path_layout.hpp"
#include "raster_path.hpp"
#include "raster_stroke.hpp"

namespace corvanth::raster {

// A solid paint: the colour with straight alpha.
void fill_path(Canvas& canvas, const RasterPath& path, const Affine& transform, Color color,
               FillRule rule, const CoverageMask* mask);

void stroke_path(Canvas& canvas, const RasterPath& path, const Affine& transform, Color color,
                 const RasterStroke& stroke, const CoverageMask* mask);

// Paths filled (non-zero) as one shape, each cut to its own box in device
// space first: where boxes abut, overlapping paths cover each pixel once,
// with no seam.
struct CutPath {
    const RasterPath* path;
    Box cut;  // device space; may reach past the canvas
};
void fill_cut_paths(Canvas& canvas, std::span<const CutPath> paths, const Affine& transform,
                    Color color, const CoverageMask* mask);

// The same for the listed verbs of a long path only (those that reach the
// canvas; see add_fill_verb and add_stroke_listed); `layout` is the path's.
void fill_path_listed(Canvas& canvas, const RasterPath& path, const PathLayout& layout,
                      const std::vector<std::uint32_t>& verbs, const Affine& transform,
                      Color color, FillRule rule, const CoverageMask* mask);
void stroke_path_listed(Canvas& canvas, const RasterPath& path, const PathLayout& layout,
                        const std::vector<std::uint32_t>& verbs, const Affine& transform,
                        Color color, const RasterStroke& stroke, const CoverageMask* mask);

// Composites a layer of the canvas's size at (0, 0) with `opacity` in [0, 1].
void draw_layer(Canvas& canvas, const Canvas& layer, double opacity);

// Fills `mask` with the coverage of `path` (anti-aliased) through `transform`.
void fill_mask(CoverageMask& mask, const RasterPath& path, const Affine& transform,
               FillRule rule);

// Each byte of `inner` becomes the rounded product inner * outer / 255.
void intersect_masks(CoverageMask& inner, const CoverageMask& outer);

}  // namespace corvanth::raster
