#include "path_cull.hpp"

#include <algorithm>

namespace corvanth::raster {

namespace {

// One drawing segment in device space; lines use p0 and p1 only, quads are
// raised to cubics.
struct Segment {
    bool cubic = false;
    Point p0, c1, c2, p1;
};

// A subpath: its move, its segment verbs, whether it ends in a close.
struct Subpath {
    std::size_t verb_begin = 0, verb_end = 0;  // the segment verbs
    std::size_t point_begin = 0;               // the move's point
    bool closed = false;
};

template <typename Visit>
void for_each_subpath(const RasterPath& path, Visit&& visit) {
    std::size_t v = 0, k = 0;
    const std::size_t n = path.verbs.size();
    while (v < n) {
        if (path.verbs[v] != Verb::Move) {  // a stray close: nothing to draw
            ++v;
            continue;
        }
        Subpath sub;
        sub.point_begin = k++;
        sub.verb_begin = ++v;
        while (v < n && path.verbs[v] != Verb::Move && path.verbs[v] != Verb::Close) {
            k += path.verbs[v] == Verb::Line ? 1 : path.verbs[v] == Verb::Quad ? 2 : 3;
            ++v;
        }
        sub.verb_end = v;
        if (v < n && path.verbs[v] == Verb::Close) {
            sub.closed = true;
            ++v;
        }
        visit(sub);
    }
}

// Calls visit(index, segment) for the subpath's segments in order, the
// closing line last when the subpath is closed.
template <typename Visit>
void for_each_segment(const RasterPath& path, const Affine& t, const Subpath& sub, Visit&& visit) {
    auto map = [&](std::size_t i) { return t.apply({path.points[i].x, path.points[i].y}); };
    const Point start = map(sub.point_begin);
    Point current = start;
    std::size_t k = sub.point_begin + 1, index = 0;
    for (std::size_t v = sub.verb_begin; v < sub.verb_end; ++v, ++index) {
        Segment s;
        s.p0 = current;
        switch (path.verbs[v]) {
            case Verb::Line:
                s.p1 = map(k++);
                break;
            case Verb::Quad: {
                const Point c = map(k);
                s.p1 = map(k + 1);
                k += 2;
                s.cubic = true;
                s.c1 = lerp(current, c, 2.0 / 3);
                s.c2 = lerp(s.p1, c, 2.0 / 3);
                break;
            }
            default:
                s.cubic = true;
                s.c1 = map(k);
                s.c2 = map(k + 1);
                s.p1 = map(k + 2);
                k += 3;
                break;
        }
        visit(index, s);
        current = s.p1;
    }
    if (sub.closed) {
        Segment closing;
        closing.p0 = current;
        closing.p1 = start;
        visit(index, closing);
    }
}

// The points are finite here (the path's bounds were checked), so plain
// comparisons do.
Box segment_box(const Segment& s) {
    double left = std::min(s.p0.x, s.p1.x), right = std::max(s.p0.x, s.p1.x);
    double top = std::min(s.p0.y, s.p1.y), bottom = std::max(s.p0.y, s.p1.y);
    if (s.cubic) {
        left = std::min({left, s.c1.x, s.c2.x});
        right = std::max({right, s.c1.x, s.c2.x});
        top = std::min({top, s.c1.y, s.c2.y});
        bottom = std::max({bottom, s.c1.y, s.c2.y});
    }
    return Box::of(left, top, right, bottom);
}

enum Side : unsigned { kRight = 1, kAbove = 2, kBelow = 4 };

// Left of the canvas is not among the sides: cairo folds edges there onto
// the canvas's left border, and a different set of such edges, though of
// the same winding, can shift anti-aliased pixels by a few levels.
unsigned sides_beyond(const Box& b, const Box& keep) {
    return (b.left > keep.right ? kRight : 0u) | (b.bottom < keep.top ? kAbove : 0u) |
           (b.top > keep.bottom ? kBelow : 0u);
}

void draw_segment(cairo_t* cr, const Segment& s) {
    if (s.cubic)
        cairo_curve_to(cr, s.c1.x, s.c1.y, s.c2.x, s.c2.y, s.p1.x, s.p1.y);
    else
        cairo_line_to(cr, s.p1.x, s.p1.y);
}

std::size_t segment_count(const Subpath& sub) { return sub.verb_end - sub.verb_begin + (sub.closed ? 1 : 0); }

}  // namespace

void emit_fill_culled(cairo_t* cr, const RasterPath& path, const Affine& t, const Box& keep) {
    for_each_subpath(path, [&](const Subpath& sub) {
        const Point start = t.apply({path.points[sub.point_begin].x, path.points[sub.point_begin].y});
        cairo_move_to(cr, start.x, start.y);
        unsigned run_sides = 0;  // sides shared by every segment of the pending run
        Point run_end{};
        Subpath open = sub;
        open.closed = false;  // the closing line is cairo's own
        for_each_segment(path, t, open, [&](std::size_t, const Segment& s) {
            const unsigned sides = sides_beyond(segment_box(s), keep);
            if (run_sides != 0) {
                if ((run_sides & sides) != 0) {
                    run_sides &= sides;
                    run_end = s.p1;
                    return;
                }
                cairo_line_to(cr, run_end.x, run_end.y);
                run_sides = 0;
            }
            if (sides != 0) {
                run_sides = sides;
                run_end = s.p1;
                return;
            }
            draw_segment(cr, s);
        });
        if (run_sides != 0) cairo_line_to(cr, run_end.x, run_end.y);
        if (sub.closed) cairo_close_path(cr);
    });
}

void emit_stroke_culled(cairo_t* cr, const RasterPath& path, const Affine& t, const Box& keep) {
    for_each_subpath(path, [&](const Subpath& sub) {
        const std::size_t total = segment_count(sub);
        const Point start = t.apply({path.points[sub.point_begin].x, path.points[sub.point_begin].y});
        if (total == 0) {  // a lone point: left to the caps
            if (Box::of(start.x, start.y, start.x, start.y).intersects(keep)) {
                cairo_move_to(cr, start.x, start.y);
                if (sub.closed) cairo_close_path(cr);
            }
            return;
        }
        std::size_t kept = 0, first_dropped = total;
        for_each_segment(path, t, sub, [&](std::size_t i, const Segment& s) {
            if (segment_box(s).intersects(keep))
                ++kept;
            else if (first_dropped == total)
                first_dropped = i;
        });
        if (kept == 0) return;
        if (kept == total) {
            cairo_move_to(cr, start.x, start.y);
            for_each_segment(path, t, sub, [&](std::size_t i, const Segment& s) {
                if (!(sub.closed && i + 1 == total)) draw_segment(cr, s);
            });
            if (sub.closed) cairo_close_path(cr);
            return;
        }
        // Runs of kept segments, each starting with a move. A closed subpath
        // is walked from just after its first dropped segment, wrapping round.
        bool pen_down = false;
        auto visit = [&](std::size_t, const Segment& s) {
            if (!segment_box(s).intersects(keep)) {
                pen_down = false;
                return;
            }
            if (!pen_down) cairo_move_to(cr, s.p0.x, s.p0.y);
            draw_segment(cr, s);
            pen_down = true;
        };
        if (!sub.closed) {
            for_each_segment(path, t, sub, visit);
            return;
        }
        for_each_segment(path, t, sub, [&](std::size_t i, const Segment& s) {
            if (i > first_dropped) visit(i, s);
        });
        for_each_segment(path, t, sub, [&](std::size_t i, const Segment& s) {
            if (i < first_dropped) visit(i, s);
        });
    });
}

}  // namespace corvanth::raster
