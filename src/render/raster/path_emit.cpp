// Near geometry goes to cairo as it is; far geometry is clipped first.
#include "path_emit.hpp"

#include "path_clip.hpp"

namespace corvanth::raster {

namespace {

// Every verb goes to cairo mapped through t and otherwise unchanged. Points are taken in verb
// order: a move or line takes one, a quad two and a cubic three. `current` holds the last end
// point because raising a quad needs its start.
void emit_direct(cairo_t* cr, const RasterPath& path, const Affine& t) {
    std::size_t k = 0;
    Point current{};
    auto map = [&](std::size_t i) { return t.apply({path.points[i].x, path.points[i].y}); };
    for (Verb verb : path.verbs) {
        switch (verb) {
            case Verb::Move:
                current = map(k++);
                cairo_move_to(cr, current.x, current.y);
                break;
            case Verb::Line:
                current = map(k++);
                cairo_line_to(cr, current.x, current.y);
                break;
            case Verb::Quad: {
                const Point c = map(k), p = map(k + 1);
                k += 2;
                // The quad becomes the exact cubic whose controls lie two thirds of the way from
                // each end toward its control point. For example, ends (0,0) and (3,0) with
                // control (0,3) give c1 (0,2) and c2 (1,2).
                const Point c1 = lerp(current, c, 2.0 / 3), c2 = lerp(p, c, 2.0 / 3);
                cairo_curve_to(cr, c1.x, c1.y, c2.x, c2.y, p.x, p.y);
                current = p;
                break;
            }
            case Verb::Cubic: {
                const Point c1 = map(k), c2 = map(k + 1), p = map(k + 2);
                k += 3;
                cairo_curve_to(cr, c1.x, c1.y, c2.x, c2.y, p.x, p.y);
                current = p;
                break;
            }
            case Verb::Close:
                cairo_close_path(cr);
                break;
        }
    }
}

}  // namespace

void emit_fill_path(cairo_t* cr, const RasterPath& path, const Affine& t, const Box& device,
                    int width, int height) {
    // Both branches only append to cairo's path, so whatever path cairo held before is cleared
    // first.
    cairo_new_path(cr);
    // The keep box reaches 2^21 px beyond each canvas edge. Geometry wholly inside it goes to
    // cairo directly; otherwise each subpath is flattened and clipped against it.
    const Box keep = Box::of(0, 0, width, height).expanded(kSafeMargin);
    if (device.inside(keep))
        emit_direct(cr, path, t);
    else
        emit_fill_clipped(cr, path, t, keep);
}

}  // namespace corvanth::raster
