// Strokes as outlines for the coverage accumulator, filled with nonzero
// winding so that overlapping parts of one stroke cover once.
//
// Each segment of a polyline gives its own part of the outline: its two
// sides, the join at its end and, at the ends of an open polyline, the caps.
// The sides are traced in opposite directions, so the parts of consecutive
// segments chain into closed loops without any state carried along; a part
// depends only on the segment and its neighbours. That is what lets a band
// stroke only the segments that reach it, and lets far segments be left out:
// everything a segment adds lies within its reach of the segment.
#pragma once

#include <cstddef>
#include <vector>

#include "coverage.hpp"
#include "path_layout.hpp"
#include "raster_stroke.hpp"

namespace corvanth::raster {

// The pen, the output and the limits shared by the segments of one stroke.
struct StrokeContext {
    CoverageAccumulator* acc = nullptr;
    Affine t;                 // user (pen) space to the accumulator's region
    double half_width = 0.5;  // in user space
    LineCap cap = LineCap::Butt;
    LineJoin join = LineJoin::Round;
    double arc_step = 0.5;      // radians per piece of a round join or cap
    double arc_cos = 1.0;  // cosine of the arc step
    double user_tolerance = 0.1;  // curve flattening, in user space
    double reach = 0.0;         // device px a segment's outline can reach beyond it
    double region_top = 0.0, region_bottom = 0.0;  // rows worth drawing
    double region_left = 0.0, region_right = 0.0;  // columns worth drawing

    void line(Point a, Point b) const {
        const Point p = t.apply(a), q = t.apply(b);
        acc->add_line(p.x, p.y, q.x, q.y);
    }
    // Whether the outline of a segment from a to b can reach the rows.
    bool reaches(Point a, Point b) const;
    // Whether it can reach the rows and the columns: a closed outline wholly
    // left or right of the region adds nothing to it.
    bool reaches_region(Point a, Point b) const;
    // The first u in [from, to] at which the point a + d * u comes within
    // reach of the region, or `to` when it never does.
    double region_entry(Point a, Point d, double from, double to) const;
};

StrokeContext stroke_context(CoverageAccumulator& acc, const RasterStroke& stroke,
                             const Affine& t);

// How far (device px) the outline of a segment can reach beyond it: the
// miter length, twice the half width where an inner side is cut, with room
// for anti-aliasing.
double stroke_cull_reach(const RasterStroke& stroke, const Affine& t);

// A polyline in user space, closed or open: a view of a path's own points
// (subpaths of lines only) or of points flattened from curves.
struct Polyline {
    const FPoint* path_points = nullptr;
    const Point* points = nullptr;
    std::size_t count = 0;
    bool closed = false;

    Point at(std::size_t i) const {
        return path_points ? Point{path_points[i].x, path_points[i].y} : points[i];
    }
    std::size_t segments() const { return count < 2 ? 0 : closed ? count : count - 1; }
};

// Adds the outline parts of segments [first, last) of the polyline (segment
// i runs from point i to point i + 1; for a closed polyline the last one
// back to point 0). Segments of zero length add nothing; a polyline whose
// points all coincide is a dot under round caps and nothing otherwise.
void stroke_segments(const StrokeContext& ctx, const Polyline& line, std::size_t first,
                     std::size_t last);

// The same for the segments listed (ascending), each index less `offset`.
void stroke_segment_list(const StrokeContext& ctx, const Polyline& line,
                         const std::uint32_t* indices, std::size_t count, std::uint32_t offset);

// Strokes a whole path (dashes applied when the stroke has them).
void add_stroke(CoverageAccumulator& acc, const RasterPath& path, const PathLayout& layout,
                const RasterStroke& stroke, const Affine& t);

// Strokes only the listed verbs (ascending) of an undashed stroke: each
// segment verb its segment, the move verb of a closed subpath its closing
// segment; subpaths with curves, and dots, whole.
void add_stroke_listed(CoverageAccumulator& acc, const RasterPath& path, const PathLayout& layout,
                       const RasterStroke& stroke, const Affine& t,
                       const std::vector<std::uint32_t>& verbs);

// Whether subpath `s` is lines only: its polyline is then the path's own
// points from its move on, and segment i is the (i + 1)-th verb after it.
bool lines_only(const RasterPath& path, const PathLayout::Subpath& s);

// The polyline of subpath `s`; `scratch` holds flattened points if needed.
Polyline subpath_polyline(const RasterPath& path, const PathLayout& layout,
                          const PathLayout::Subpath& s,
                          const StrokeContext& ctx, std::vector<Point>& scratch);

}  // namespace corvanth::raster
