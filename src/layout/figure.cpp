/*
 * Renders a Rect as text, each field fixed to two decimals.
 */
#include "figure.hpp"

#include "fixed_point.hpp"

namespace corvanth {

std::string rect_repr(const Rect& rect) {
    return "Rect(x=" + format_fixed(rect.x, 2) + ", y=" + format_fixed(rect.y, 2) +
           ", w=" + format_fixed(rect.w, 2) + ", h=" + format_fixed(rect.h, 2) + ")";
}

}  // namespace corvanth
