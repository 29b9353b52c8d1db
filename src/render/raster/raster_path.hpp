// The rasteriser's path: verbs and 32-bit float points, built under the
// renderer's rules (consecutive moves collapse, an implicit move after a
// close or at the start, nothing drawn for a lone move or non-finite points).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "affine.hpp"
#include "path.hpp"

namespace corvanth::raster {

enum class Verb : std::uint8_t { Move, Line, Quad, Cubic, Close };

struct FPoint {
    float x = 0, y = 0;
};

// An axis-aligned box grown point by point; a NaN point makes it non-finite.
struct Box {
    double left = 0, top = 0, right = 0, bottom = 0;
    bool has_points = false;

    static Box of(double left, double top, double right, double bottom) {
        return {left, top, right, bottom, true};
    }
    bool empty() const { return !has_points; }
    bool finite() const;
    void add(double x, double y);
    Box expanded(double margin) const {
        return {left - margin, top - margin, right + margin, bottom + margin, has_points};
    }
    bool intersects(const Box& other) const {
        return has_points && other.has_points && left <= other.right && other.left <= right &&
               top <= other.bottom && other.top <= bottom;
    }
    bool inside(const Box& other) const {
        return has_points && other.has_points && left >= other.left && right <= other.right &&
               top >= other.top && bottom <= other.bottom;
    }
    double width() const { return right - left; }
    double height() const { return bottom - top; }
};

struct RasterPath {
    std::vector<Verb> verbs;
    std::vector<FPoint> points;  // Move and Line take 1, Quad 2, Cubic 3, Close 0
    Box bounds;                  // of every point, control points included
};

class PathBuilder {
public:
    void move_to(float x, float y);
    void line_to(float x, float y);
    void quad_to(float cx, float cy, float x, float y);
    void cubic_to(float c1x, float c1y, float c2x, float c2y, float x, float y);
    void close();
    // Absent when nothing, or only one move, was recorded, or when a point is
    // not finite.
    std::optional<RasterPath> finish();

private:
    void ensure_move();

    RasterPath path_;
    FPoint last_move_;
    bool move_required_ = true;
};

std::optional<RasterPath> to_raster_path(const PathData& path);

inline Point lerp(Point a, Point b, double s) {
    return {a.x + (b.x - a.x) * s, a.y + (b.y - a.y) * s};
}

// The transform handed to the rasteriser: each value rounded to 32 bits.
Affine rasteriser_transform(const Affine& t);

// The path's points mapped through `t`, as a box in device space.
Box device_bounds(const RasterPath& path, const Affine& t);

// The smallest box holding the four corners of `box` mapped through `t`.
Box map_box(const Box& box, const Affine& t);

// A box holding the path mapped through `t`: its own bounds mapped, which
// is exact for axis-aligned transforms and costs nothing per point.
inline Box device_box(const RasterPath& path, const Affine& t) { return map_box(path.bounds, t); }

}  // namespace corvanth::raster
