// A path's outline, every subpath closed, as edges of a coverage accumulator.
#pragma once

#include "coverage.hpp"
#include "path_layout.hpp"

namespace corvanth::raster {

// The edges verb `v` stands for, mapped through `t` into the accumulator's
// region: a segment verb its segment, a move verb the edge closing its
// subpath. Curves are flattened only where they come near the region;
// elsewhere their chord stands in, which leaves the winding inside the
// region unchanged.
void add_fill_verb(CoverageAccumulator& acc, const RasterPath& path, const PathLayout& layout,
                   std::size_t v, const Affine& t);

void add_fill_edges(CoverageAccumulator& acc, const RasterPath& path, const PathLayout& layout,
                    const Affine& t);

}  // namespace corvanth::raster
