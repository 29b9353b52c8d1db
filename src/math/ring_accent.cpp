// \mathring: a ring drawn as a stroke above the base. It sits where the
// other accents start (0.05 of the size above the base) but is taller than
// their zone, 0.24 of the size, so that its hole stays open at label sizes;
// the box is as tall as the ring.
#include <array>
#include <cmath>
#include <numbers>
#include <utility>

#include "extension_constructions.hpp"

namespace corvanth::math {

Layout make_ring_accent(Layout&& base, float size) {
    const float sw = max_metric(0.5f, 0.045f * size);
    const float bottom = -(base.height + 0.05f * size);
    const float top = bottom - 0.24f * size;
    const double cy = (top + bottom) / 2.0, cx = base.width / 2.0;
    // The stroke's outer edge touches the top and bottom of the ring's zone.
    const double radius = std::max(0.12 * size - sw / 2.0, 0.03 * size);

    Layout out;
    out.width = base.width;
    out.height = (base.height + 0.05f * size) + 0.24f * size;
    out.depth = base.depth;
    place(out.draws, std::move(base), 0, 0);
    // A closed polygon of short sides: round joins make it a smooth ring.
    constexpr int kSides = 24;
    std::array<Point, kSides + 1> ring;
    for (int i = 0; i <= kSides; ++i) {
        const double angle = 2 * std::numbers::pi * i / kSides;
        ring[std::size_t(i)] = Point{cx + radius * std::cos(angle), cy + radius * std::sin(angle)};
    }
    out.draws.push_back(stroke_poly(ring, sw));
    return out;
}

}  // namespace corvanth::math
