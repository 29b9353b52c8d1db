/*
 * Nests boxes inside one another. place shifts each draw of a box, moving glyph runs by their
 * offsets and translating paths, then appends the draws to a target list and leaves the box
 * without draws. Hbuild keeps a running box and a pen: each added box is set at the pen, its
 * metrics are merged in, and finish moves the box out with the pen as its width.
 */
#include "box.hpp"

#include <utility>

namespace corvanth::math {

void place(std::vector<Draw>& into, Layout&& box, float dx, float dy) {
    // A zero shift skips the walk over the draws.
    if (dx != 0 || dy != 0) {
        for (Draw& draw : box.draws) {
            if (auto* glyphs = std::get_if<Draw::Glyphs>(&draw.shape)) {
                glyphs->dx += dx;
                glyphs->dy += dy;
            } else if (auto* fill = std::get_if<Draw::Fill>(&draw.shape)) {
                fill->path.translate(dx, dy);
            } else {
                // The variant has three alternatives, so a draw that is neither glyphs nor a fill
                // is a stroke.
                std::get<Draw::Stroke>(draw.shape).path.translate(dx, dy);
            }
        }
    }
    // A box set first takes no copying at all: nested groups stay linear.
    if (into.empty()) {
        into = std::move(box.draws);
    } else {
        into.insert(into.end(), std::make_move_iterator(box.draws.begin()),
                    std::make_move_iterator(box.draws.end()));
    }
    // After the move the source vector's contents are unspecified; clearing leaves it empty in
    // both branches.
    box.draws.clear();
}

PathData translate_path(PathData path, double dx, double dy) {
    path.translate(dx, dy);
    return path;
}

PathData rect_path(double x0, double y0, double x1, double y1) {
    PathData path;
    path.reserve(5, 4);
    path.move_to({x0, y0});
    path.line_to({x1, y0});
    path.line_to({x1, y1});
    path.line_to({x0, y1});
    path.close();
    return path;
}

Draw stroke_poly(std::span<const Point> points, float width) {
    PathData path;
    path.append_polyline(points, true);
    return Draw{Draw::Stroke{std::move(path), width}, std::nullopt};
}

void Hbuild::add(Layout&& box) {
    // Only the first box sets first_glyph. Each later box overwrites last_glyph and italic, so
    // both describe the right end.
    if (empty_) {
        out_.first_glyph = box.first_glyph;
        empty_ = false;
    }
    out_.last_glyph = box.last_glyph;
    out_.italic = box.italic;
    out_.height = max_metric(out_.height, box.height);
    out_.depth = max_metric(out_.depth, box.depth);
    const float width = box.width;
    place(out_.draws, std::move(box), pen_, 0);
    pen_ += width;
}

// Rvalue-qualified, so only a builder being consumed can hand its box over.
Layout Hbuild::finish() && {
    out_.width = pen_;
    return std::move(out_);
}

}  // namespace corvanth::math
