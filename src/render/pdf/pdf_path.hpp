// Scene paths as PDF path construction operators: coordinates as 32-bit
// floats, quadratic segments raised to cubics, and the element rules that
// keep every operator sequence valid (a segment always has a subpath).
#pragma once

#include <cstddef>
#include <string>

#include "path.hpp"

namespace corvanth::pdf {

enum class PathOp : unsigned char { Move, Line, Curve, Close };

// Calls emit(op, points) for each operator of `path`: one point for Move
// and Line, three for Curve, none for Close. A MoveTo directly after a
// MoveTo replaces it; a segment without an open subpath (at the start or
// after a Close) first starts one at the last point added, or at (0, 0);
// a Close right after a Close, or before anything was added, is dropped.
template <typename Emit>
void convert_path(const PathData& path, Emit&& emit) {
    struct FloatPoint {
        float x, y;
    };
    const auto to_float = [](Point p) {
        return FloatPoint{static_cast<float>(p.x), static_cast<float>(p.y)};
    };
    FloatPoint last{0.0f, 0.0f};
    FloatPoint pending{0.0f, 0.0f};
    bool has_pending = false;  // a MoveTo not yet written: a following one replaces it
    bool open = false;         // a subpath is open (segments may follow directly)
    bool added = false;
    bool last_was_close = false;

    const auto flush_move = [&] {
        if (!has_pending) return;
        const float p[2] = {pending.x, pending.y};
        emit(PathOp::Move, p);
        has_pending = false;
        open = true;
    };
    const auto begin_segment = [&] {
        flush_move();
        if (!open) {
            const float p[2] = {last.x, last.y};
            emit(PathOp::Move, p);
            open = true;
        }
    };

    const Point* p = path.points().data();
    for (const PathVerb verb : path.verbs()) {
        switch (verb) {
            case PathVerb::MoveTo:
                pending = to_float(p[0]);
                last = pending;
                has_pending = true;
                added = true;
                last_was_close = false;
                break;
            case PathVerb::LineTo: {
                begin_segment();
                last = to_float(p[0]);
                const float q[2] = {last.x, last.y};
                emit(PathOp::Line, q);
                added = true;
                last_was_close = false;
                break;
            }
            case PathVerb::QuadTo: {
                begin_segment();
                const FloatPoint c = to_float(p[0]);
                const FloatPoint end = to_float(p[1]);
                // The cubic with the same curve: controls two thirds of the
                // way from each end point to the quadratic's control point.
                const double k = 2.0 / 3.0;
                const float q[6] = {
                    static_cast<float>(last.x + k * (double(c.x) - last.x)),
                    static_cast<float>(last.y + k * (double(c.y) - last.y)),
                    static_cast<float>(end.x + k * (double(c.x) - end.x)),
                    static_cast<float>(end.y + k * (double(c.y) - end.y)),
                    end.x,
                    end.y};
                emit(PathOp::Curve, q);
                last = end;
                added = true;
                last_was_close = false;
                break;
            }
            case PathVerb::CubicTo: {
                begin_segment();
                const FloatPoint c1 = to_float(p[0]), c2 = to_float(p[1]), end = to_float(p[2]);
                const float q[6] = {c1.x, c1.y, c2.x, c2.y, end.x, end.y};
                emit(PathOp::Curve, q);
                last = end;
                added = true;
                last_was_close = false;
                break;
            }
            case PathVerb::Close:
                if (!added || last_was_close) break;
                flush_move();
                emit(PathOp::Close, nullptr);
                open = false;
                last_was_close = true;
                break;
        }
        p += verb_points(verb);
    }
    flush_move();
}

struct PathSummary {
    std::size_t ops = 0;
    bool finite = true;
    float min_x = 0, min_y = 0, max_x = 0, max_y = 0;  // of every coordinate written
    // Some subpath has a point off the line through its first two distinct
    // points. A path without area (a lone segment, the open "+" marker) is
    // not filled: readers disagree whether such a fill paints a hairline.
    bool encloses_area = false;

    // At least two operators and only finite coordinates.
    bool drawable() const { return ops >= 2 && finite; }
};

PathSummary summarize_path(const PathData& path);

// The operators, one per line ("x y m", "x y l", "x1 y1 x2 y2 x3 y3 c", "h").
void append_path(std::string& out, const PathData& path);

}  // namespace corvanth::pdf
