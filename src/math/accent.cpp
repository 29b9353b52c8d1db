// Accents: vector strokes and dots above the base, never glyphs, so they
// fit any base width and any math font.
#include <array>
#include <utility>

#include "constructions.hpp"

namespace corvanth::math {

namespace {

// These are the names is_accent accepts, and make_accent has a branch for each.
constexpr std::array<std::string_view, 13> kAccents = {
    "hat", "check", "tilde", "acute", "grave", "breve", "bar", "vec", "dot", "ddot",
    "widehat", "widetilde", "overline"};

bool is_wide(std::string_view name) {
    return name == "widehat" || name == "widetilde" || name == "overline";
}

Draw dot_at(double cx, double cy, double k) { return fill_draw(rect_path(cx - k, cy - k, cx + k, cy + k)); }

}  // namespace

bool is_accent(std::string_view name) {
    for (const std::string_view accent : kAccents)
        if (accent == name) return true;
    return false;
}

Layout make_accent(Layout&& base, std::string_view name, float size) {
    // The stroke width grows with size but never drops below 0.7.
    const float sw = max_metric(0.7f, 0.055f * size);
    const float w = base.width, h = base.height;
    // y grows downward: the accent band starts 0.05 size above the base's top and is 0.16 size
    // tall.
    const float bottom = -(h + 0.05f * size);
    const float top = bottom - 0.16f * size;
    const float mid = (top + bottom) / 2;
    const float cx = w / 2;
    // Wide accents cover the base and are at least 0.4 size wide. The others take 0.9 of the base
    // width, kept between 0.3 and 0.66 of the size; e.g. size 10 and base width 2 give 3.
    const float aw = is_wide(name) ? max_metric(0.4f * size, w)
                                   : min_metric(max_metric(0.3f * size, 0.9f * w), 0.66f * size);
    const float left = cx - aw / 2, right = cx + aw / 2;

    Layout out;
    out.width = w;
    // The height reaches the top of the accent band, but the width stays the base's, so a wider
    // accent overhangs both sides.
    out.height = (h + 0.05f * size) + 0.16f * size;
    out.depth = base.depth;
    // The base is placed first, so the accent draws come after it in painting order.
    place(out.draws, std::move(base), 0, 0);
    auto stroke = [&](std::initializer_list<Point> points) {
        out.draws.push_back(stroke_poly(std::span<const Point>(points.begin(), points.size()), sw));
    };
    if (name == "hat" || name == "widehat") {
        stroke({{left, bottom}, {cx, top}, {right, bottom}});
    } else if (name == "check") {
        stroke({{left, top}, {cx, bottom}, {right, top}});
    } else if (name == "bar" || name == "overline") {
        stroke({{left, bottom}, {right, bottom}});
    } else if (name == "tilde" || name == "widetilde") {
        const std::array<Point, 5> points = {Point{left, mid}, Point{left + 0.25f * aw, top},
                                             Point{cx, mid}, Point{right - 0.25f * aw, bottom},
                                             Point{right, mid}};
        out.draws.push_back(stroke_poly(points, sw));
    } else if (name == "breve") {
        stroke({{left, top}, {left + 0.22f * aw, bottom}, {right - 0.22f * aw, bottom}, {right, top}});
    } else if (name == "acute") {
        stroke({{cx - 0.28f * aw, bottom}, {cx + 0.28f * aw, top}});
    } else if (name == "grave") {
        stroke({{cx - 0.28f * aw, top}, {cx + 0.28f * aw, bottom}});
    } else if (name == "vec") {
        // The head is 0.34 of the accent width, capped at 0.22 size, and its barbs open by 0.55 of
        // the band height.
        const float head = min_metric(0.34f * aw, 0.22f * size);
        const float spread = 0.55f * 0.16f * size;
        stroke({{left, mid}, {right, mid}});
        stroke({{right - head, mid - spread}, {right, mid}, {right - head, mid + spread}});
    } else if (name == "dot") {
        // Each dot is a filled square of half-side 1.1 stroke widths, centred vertically in the
        // band.
        out.draws.push_back(dot_at(cx, mid, 1.1f * sw));
    } else if (name == "ddot") {
        out.draws.push_back(dot_at(cx - 0.26f * aw, mid, 1.1f * sw));
        out.draws.push_back(dot_at(cx + 0.26f * aw, mid, 1.1f * sw));
    }
    return out;
}

}  // namespace corvanth::math
