// Affine transforms of six 64-bit floats: (x, y) maps to
// (a x + c y + e, b x + d y + f). A child's transform applies before its parent's.
#pragma once

#include <algorithm>
#include <cmath>

#include "path.hpp"

namespace corvanth {

struct Affine {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

    Point apply(Point p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }

    // The transform that applies `inner` first, then this one.
    Affine then_inner(const Affine& inner) const {
        return {a * inner.a + c * inner.b, b * inner.a + d * inner.b,
                a * inner.c + c * inner.d, b * inner.c + d * inner.d,
                a * inner.e + c * inner.f + e, b * inner.e + d * inner.f + f};
    }

    static Affine scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    static Affine translate(double tx, double ty) { return {1, 0, 0, 1, tx, ty}; }

    double determinant() const { return a * d - b * c; }
    // The largest factor by which the linear part stretches a length (its
    // larger singular value).
    double max_stretch() const {
        const double squares = a * a + b * b + c * c + d * d;
        const double det = determinant();
        return std::sqrt((squares + std::sqrt(std::max(0.0, squares * squares - 4.0 * det * det))) / 2.0);
    }
    bool is_finite() const {
        return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d) &&
               std::isfinite(e) && std::isfinite(f);
    }
    // Finite and with a non-zero determinant: safe to hand to a rasteriser.
    bool is_invertible() const {
        double det = determinant();
        return is_finite() && std::isfinite(det) && det != 0.0;
    }
};

}  // namespace corvanth
