/*
 * Measures and writes scene paths through convert_path, so the summary counts exactly the
 * operators that append_path writes, including any Moves that convert_path inserts. summarize_path
 * runs each written point through a collinearity test and a bounding box; append_path prints the
 * same points as operators.
 */
#include "pdf_path.hpp"

#include <algorithm>
#include <cmath>

#include "pdf_number.hpp"

namespace corvanth::pdf {

PathSummary summarize_path(const PathData& path) {
    PathSummary s;
    bool first = true;
    double anchor_x = 0, anchor_y = 0, dir_x = 0, dir_y = 0;  // of the current subpath
    bool has_dir = false;
    // A subpath's first point is its anchor, and the first point that differs from it fixes a
    // direction. A later point is off the line when its cross product with that direction is
    // non-zero. Example: anchor (0,0), then (1,0) gives direction (1,0); (2,0) gives 1*0 = 0*2, so
    // it is on the line, while (1,1) gives 1*1 ≠ 0*1, so the path encloses area.
    const auto note_point = [&](double x, double y, bool starts_subpath) {
        if (starts_subpath) {
            anchor_x = x;
            anchor_y = y;
            has_dir = false;
        } else if (!has_dir) {
            dir_x = x - anchor_x;
            dir_y = y - anchor_y;
            has_dir = dir_x != 0.0 || dir_y != 0.0;
        } else if (dir_x * (y - anchor_y) != dir_y * (x - anchor_x)) {
            s.encloses_area = true;
        }
    };
    convert_path(path, [&](PathOp op, const float* p) {
        ++s.ops;
        // Close passes a null pointer, so with n = 0 nothing is read from it.
        const int n = op == PathOp::Curve ? 3 : op == PathOp::Close ? 0 : 1;
        for (int k = 0; k < n; ++k) {
            const float x = p[2 * k], y = p[2 * k + 1];
            note_point(x, y, op == PathOp::Move);
            // A non-finite point makes the path undrawable and is kept out of the bounds.
            if (!std::isfinite(x) || !std::isfinite(y)) {
                s.finite = false;
                continue;
            }
            if (first) {
                s.min_x = s.max_x = x;
                s.min_y = s.max_y = y;
                first = false;
            } else {
                s.min_x = std::min(s.min_x, x);
                s.max_x = std::max(s.max_x, x);
                s.min_y = std::min(s.min_y, y);
                s.max_y = std::max(s.max_y, y);
            }
        }
    });
    return s;
}

void append_path(std::string& out, const PathData& path) {
    out.reserve(out.size() + path.size() * 24);
    convert_path(path, [&](PathOp op, const float* p) {
        switch (op) {
            case PathOp::Move:
            case PathOp::Line:
                append_real(out, p[0]);
                out += ' ';
                append_real(out, p[1]);
                out += op == PathOp::Move ? " m\n" : " l\n";
                break;
            case PathOp::Curve:
                for (int k = 0; k < 6; ++k) {
                    append_real(out, p[k]);
                    out += ' ';
                }
                out += "c\n";
                break;
            case PathOp::Close: out += "h\n"; break;
        }
    });
}

}  // namespace corvanth::pdf
