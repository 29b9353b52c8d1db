/*
 * Builds the rasteriser's float paths and the boxes around them. PathBuilder appends verbs and
 * points: it merges consecutive moves, drops repeated closes, and reinserts the last move when
 * drawing continues after a close. finish rejects short or non-finite paths and records the
 * bounds. to_raster_path feeds PathData through the builder. device_bounds and map_box give
 * device-space boxes, and rasteriser_transform rounds a matrix to float precision.
 */
#include "raster_path.hpp"

#include <cmath>

namespace corvanth::raster {

bool Box::finite() const {
    return std::isfinite(left) && std::isfinite(top) && std::isfinite(right) &&
           std::isfinite(bottom);
}

void Box::add(double x, double y) {
    // The first point sets all four sides; has_points is what separates an empty box from a box at
    // the origin.
    if (!has_points) {
        left = right = x;
        top = bottom = y;
        has_points = true;
        return;
    }
    // Written so that a NaN on either side is kept: the box then reports
    // itself non-finite instead of silently dropping the point.
    left = (x < left || std::isnan(x)) ? x : left;
    right = (x > right || std::isnan(x)) ? x : right;
    top = (y < top || std::isnan(y)) ? y : top;
    bottom = (y > bottom || std::isnan(y)) ? y : bottom;
}

void PathBuilder::move_to(float x, float y) {
    // A move directly after a move replaces it, so a run of moves leaves one move at the last
    // position.
    if (!path_.verbs.empty() && path_.verbs.back() == Verb::Move) {
        path_.points.back() = {x, y};
    } else {
        path_.verbs.push_back(Verb::Move);
        path_.points.push_back({x, y});
    }
    last_move_ = {x, y};
    move_required_ = false;
}

void PathBuilder::ensure_move() {
    // After a close, the next segment first gets a move back to the last move's point, so it
    // starts where the closed subpath began.
    if (!move_required_) return;
    path_.verbs.push_back(Verb::Move);
    path_.points.push_back(last_move_);
    move_required_ = false;
}

void PathBuilder::line_to(float x, float y) {
    ensure_move();
    path_.verbs.push_back(Verb::Line);
    path_.points.push_back({x, y});
}

void PathBuilder::quad_to(float cx, float cy, float x, float y) {
    ensure_move();
    path_.verbs.push_back(Verb::Quad);
    path_.points.push_back({cx, cy});
    path_.points.push_back({x, y});
}

void PathBuilder::cubic_to(float c1x, float c1y, float c2x, float c2y, float x, float y) {
    ensure_move();
    path_.verbs.push_back(Verb::Cubic);
    path_.points.push_back({c1x, c1y});
    path_.points.push_back({c2x, c2y});
    path_.points.push_back({x, y});
}

void PathBuilder::close() {
    // A close on an empty path, or right after another close, adds no verb, but it still requires
    // a move before further drawing.
    if (!path_.verbs.empty() && path_.verbs.back() != Verb::Close)
        path_.verbs.push_back(Verb::Close);
    move_required_ = true;
}

std::optional<RasterPath> PathBuilder::finish() {
    // A path of zero or one verb, such as a lone move, yields nothing.
    if (path_.verbs.size() <= 1) return std::nullopt;
    Box bounds;
    for (const FPoint& p : path_.points) bounds.add(p.x, p.y);
    // Box::add keeps NaN and infinities, so any such point makes the bounds non-finite and the
    // path is rejected.
    if (!bounds.finite()) return std::nullopt;
    path_.bounds = bounds;
    return std::move(path_);
}

std::optional<RasterPath> to_raster_path(const PathData& path) {
    PathBuilder builder;
    // PathData coordinates are doubles; the raster path stores them as floats.
    auto f = [](double v) { return static_cast<float>(v); };
    const Point* p = path.points().data();
    for (const PathVerb verb : path.verbs()) {
        switch (verb) {
            case PathVerb::MoveTo: builder.move_to(f(p[0].x), f(p[0].y)); break;
            case PathVerb::LineTo: builder.line_to(f(p[0].x), f(p[0].y)); break;
            case PathVerb::QuadTo: builder.quad_to(f(p[0].x), f(p[0].y), f(p[1].x), f(p[1].y)); break;
            case PathVerb::CubicTo:
                builder.cubic_to(f(p[0].x), f(p[0].y), f(p[1].x), f(p[1].y), f(p[2].x), f(p[2].y));
                break;
            case PathVerb::Close: builder.close(); break;
        }
        p += verb_points(verb);
    }
    return builder.finish();
}

Affine rasteriser_transform(const Affine& t) {
    // Each coefficient is rounded to the nearest float and then widened back to double.
    auto r = [](double v) { return static_cast<double>(static_cast<float>(v)); };
    return {r(t.a), r(t.b), r(t.c), r(t.d), r(t.e), r(t.f)};
}

Box device_bounds(const RasterPath& path, const Affine& t) {
    Box box;
    // Control points are included, so the box also encloses every curve, which lies within its
    // control points' hull; an empty path gives an empty box.
    for (const FPoint& p : path.points) {
        const Point d = t.apply({p.x, p.y});
        box.add(d.x, d.y);
    }
    return box;
}

Box map_box(const Box& box, const Affine& t) {
    Box out;
    // An empty box stays empty instead of mapping its unset corners.
    if (box.empty()) return out;
    // All four corners are mapped, because rotation or skew can carry any corner to an extreme.
    for (const Point corner : {Point{box.left, box.top}, Point{box.right, box.top},
                               Point{box.left, box.bottom}, Point{box.right, box.bottom}}) {
        const Point d = t.apply(corner);
        out.add(d.x, d.y);
    }
    return out;
}

}  // namespace corvanth::raster
