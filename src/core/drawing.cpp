/*
 * Turns the arguments of drawing calls into scene nodes. Style strings become cap, join and
 * fill-rule enums with defaults, and point lists become polyline paths. Clip shapes become group
 * clip paths, and RGBA buffers become image nodes with any flips resolved into pixel order.
 * build_path_node combines polyline_path, parse_fill_rule and make_stroke; build_image_node sizes
 * the buffer with checked_mul, copies it through flipped when needed, then hands it to
 * place_image. No call keeps state between calls.
 */
#include "drawing.hpp"

#include <cstring>
#include <optional>

#include "checked_size.hpp"
#include "nan_minmax.hpp"
#include "shapes.hpp"

namespace corvanth {

LineCap parse_cap(std::string_view name) {
    if (name == "square") return LineCap::Square;
    if (name == "round") return LineCap::Round;
    return LineCap::Butt;
}

LineJoin parse_join(std::string_view name) {
    if (name == "miter") return LineJoin::Miter;
    if (name == "bevel") return LineJoin::Bevel;
    return LineJoin::Round;
}

FillRule parse_fill_rule(std::string_view name) {
    return name == "evenodd" ? FillRule::EvenOdd : FillRule::NonZero;
}

std::optional<Stroke> make_stroke(const StrokeStyle& style) {
    if (!style.color) return std::nullopt;
    Stroke stroke;
    stroke.width = style.width;
    stroke.color = *style.color;
    // A dash list with zero or one entry is dropped, so the stroke stays solid.
    if (style.dash && style.dash->size() >= 2) stroke.dash = style.dash;
    stroke.cap = parse_cap(style.cap);
    stroke.join = parse_join(style.join);
    return stroke;
}

PathData polyline_path(const std::vector<Point>& points, bool close) {
    PathData path;
    if (points.empty()) return path;
    // One element per point, plus one for the Close.
    path.reserve(points.size() + (close ? 1 : 0));
    path.append_polyline(points, true);
    if (close) path.close();
    return path;
}

PathNode build_path_node(const std::vector<Point>& points, const StrokeStyle& stroke,
                         std::optional<Color> fill, bool close, std::string_view fill_rule) {
    PathNode node;
    node.path = polyline_path(points, close);
    node.fill_rule = parse_fill_rule(fill_rule);
    node.stroke = make_stroke(stroke);
    node.fill = fill;
    return node;
}

Group build_group(const Affine& transform, const GroupClip& clip, float opacity) {
    Group group;
    group.transform = transform;
    group.opacity = opacity;
    // The circle is tested first, so it wins when both clips are set; with neither, the group has
    // no clip.
    if (clip.circle) {
        const auto& [cx, cy, r] = *clip.circle;
        group.clip = ClipPath{circle_path(cx, cy, r), FillRule::NonZero};
    } else if (clip.rect) {
        const auto& [x, y, w, h] = *clip.rect;
        group.clip = ClipPath{rectangle_path(x, y, w, h), FillRule::NonZero};
    }
    return group;
}

ImageNode place_image(ImageData image, double x, double y, double w, double h) {
    ImageNode node;
    // Ordering the ends makes negative sizes work: x = 10, w = -4 gives x0 = 6, x1 = 10.
    node.x0 = nan_tolerant_min(x, x + w);
    node.x1 = nan_tolerant_max(x, x + w);
    node.y0 = nan_tolerant_min(y, y + h);
    node.y1 = nan_tolerant_max(y, y + h);
    node.image = std::move(image);
    return node;
}

namespace {

// The caller has checked that width * height * 4 fits and the source holds it.
Bytes flipped(const Bytes& source, std::size_t width, std::size_t height, ImageFlip flip) {
    const std::size_t row_bytes = width * 4;
    Bytes out(row_bytes * height);
    if (out.empty()) return out;  // no pixels: nothing to move (and no buffer to copy from)
    for (std::size_t i = 0; i < height; ++i) {
        // With a vertical flip, destination row i reads source row height - 1 - i; for height 3
        // that is rows 2, 1, 0.
        const std::uint8_t* src_row = source.data() + (flip.y ? height - 1 - i : i) * row_bytes;
        std::uint8_t* dst_row = out.data() + i * row_bytes;
        if (!flip.x) {
            std::memcpy(dst_row, src_row, row_bytes);
            continue;
        }
        // Destination pixel j takes source pixel width - 1 - j, four bytes at a time.
        for (std::size_t j = 0; j < width; ++j)
            std::memcpy(dst_row + j * 4, src_row + (width - 1 - j) * 4, 4);
    }
    return out;
}

}  // namespace

ImageNode build_image_node(Bytes rgba, std::uint32_t width, std::uint32_t height, double x,
                           double y, double w, double h, ImageFlip flip) {
    // Two 32-bit sizes times 4 can pass 2^64: a product that does not fit
    // describes no buffer, and the image is kept as given (the backends skip
    // a buffer of the wrong length).
    const std::optional<std::size_t> needed = checked_mul(width, height, 4u);
    ImageData image;
    image.width = width;
    image.height = height;
    // The flipped copy is exactly width * height * 4 bytes, so any extra source bytes are dropped.
    // A size that overflows or a short buffer skips the flip and stores the bytes unchanged.
    if ((flip.x || flip.y) && needed && rgba.size() >= *needed) {
        image.rgba = share(flipped(rgba, width, height, flip));
    } else {
        image.rgba = share(std::move(rgba));
    }
    return place_image(std::move(image), x, y, w, h);
}

}  // namespace corvanth
