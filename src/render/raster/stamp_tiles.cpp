/*
 * Draws marker nodes in one of two ways, with marker_paint gathering the fill, stroke and tinting
 * rule both use. build_stamp_tiles rasterises the shape once for each of the 8 x 8 sub-pixel
 * phases onto transparent canvases, and keeps each result as a packed image with its row spans.
 * draw_markers_tiled then picks, for each point, the tile of that point's phase, rounds the
 * position and blits the tile there, tinting it with the point's colour. draw_markers_direct
 * instead fills and strokes the shape anew at every point.
 */
#include "stamp_tiles.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "blit_tile.hpp"
#include "draw_ops.hpp"
#include "pixel_round.hpp"

namespace corvanth::raster {

namespace {

constexpr Color kOpaqueWhite{255, 255, 255, 255};
constexpr Color kOpaqueBlack{0, 0, 0, 255};

// Copies one row at a time because the canvas stride can exceed width * 4 bytes, while the image
// rows are packed end to end.
ArgbImage copy_out(Canvas& canvas) {
    const PixelView view = canvas.begin_direct();
    ArgbImage image;
    image.width = view.width;
    image.height = view.height;
    image.pixels.resize(std::size_t(view.width) * view.height);
    for (int y = 0; y < view.height; ++y)
        std::memcpy(image.pixels.data() + std::size_t(y) * view.width,
                    view.data + y * view.stride, std::size_t(view.width) * 4);
    return image;
}

// How far the stroke reaches beyond the shape in device pixels.
double stroke_extent(const MarkerPaint& paint, const Affine& linear) {
    // With no usable stroke the result is 0, so the margin below stays at kTileMargin.
    if (!paint.stroke || !strokable(paint.stroke->stroke)) return 0.0;
    return stroke_reach(paint.stroke->stroke, linear) - 1.0;
}

}  // namespace

MarkerPaint marker_paint(const MarkersNode& node) {
    MarkerPaint paint;
    paint.fill = node.fill;
    paint.fill_rule = node.fill_rule;
    paint.colors_stroke = node.colors_stroke;
    if (node.stroke) paint.stroke = StrokePaint{node.stroke->color, to_raster_stroke(*node.stroke)};
    return paint;
}

std::optional<StampTiles> build_stamp_tiles(const RasterPath& shape, const MarkerPaint& paint,
                                            bool colored, const Affine& transform) {
    const Affine t = rasteriser_transform(transform);
    // Keeps only the linear part, so the box lies around the marker centre at the origin, and the
    // tile offsets are measured from that centre.
    const Affine linear{t.a, t.b, t.c, t.d, 0.0, 0.0};
    const Box box = device_bounds(shape, linear);
    if (!box.finite()) return std::nullopt;
    // A thick edge would be cut off at the 1.5 px margin; the margin grows
    // to hold it (thin edges keep the plain margin).
    const double extent = stroke_extent(paint, linear);
    // For example, a stroke_reach of 4.0 gives an extent of 3.0 and a margin of max(1.5, 4.0) =
    // 4.0.
    const float margin = std::max(kTileMargin, static_cast<float>(extent + 1.0));
    if (!std::isfinite(margin)) return std::nullopt;
    const float l = float(box.left), tp = float(box.top), r = float(box.right),
                b = float(box.bottom);
    // Example: a box from -3.2 to 3.2 with margin 1.5 gives left = floor(-4.7) = -5 and width =
    // ceil(4.7) + 5 = 10, so offset_x is 5.
    const float left = std::floor(l - margin), top = std::floor(tp - margin);
    const float width = std::ceil(r + margin) - left, height = std::ceil(b + margin) - top;
    // Written as a negated test so that NaN sizes are refused as well.
    if (!(width >= 1 && width <= kMaxTileSide && height >= 1 && height <= kMaxTileSide))
        return std::nullopt;

    StampTiles tiles;
    tiles.width = static_cast<int>(width);
    tiles.height = static_cast<int>(height);
    tiles.offset_x = -left;
    tiles.offset_y = -top;
    // Coloured tiles carry in white what the point colour tints: the fill,
    // or for open shapes the stroke (kept in the tinted tile, not apart).
    const bool tinted_stroke = colored && paint.colors_stroke;
    std::optional<Color> fill = paint.fill;
    // A coloured node whose tint goes on the stroke draws no fill in its tiles.
    if (colored) fill = tinted_stroke ? std::nullopt : std::optional<Color>(kOpaqueWhite);
    std::optional<StrokePaint> stroke = paint.stroke;
    if (stroke && tinted_stroke) stroke->color = kOpaqueWhite;
    // True when the fill takes the tint but the node also has a stroke; that stroke then goes into
    // its own tiles, which are blitted untinted over the fill.
    const bool separate_stroke = colored && !tinted_stroke && stroke;
    for (std::size_t py = 0; py < kStampPhases; ++py) {
        for (std::size_t px = 0; px < kStampPhases; ++px) {
            std::optional<Canvas> tile = Canvas::transparent(tiles.width, tiles.height);
            if (!tile) return std::nullopt;
            // The shape's centre lands at the offset plus the phase in eighths; for px = 3 and
            // left = -5 that is x = 5.375.
            const Affine at{t.a, t.b, t.c, t.d, px / 8.0 - left, py / 8.0 - top};
            if (fill) fill_path(*tile, shape, at, *fill, paint.fill_rule, nullptr);
            if (stroke && !separate_stroke)
                stroke_path(*tile, shape, at, stroke->color, stroke->stroke, nullptr);
            tiles.fill_tiles.push_back(copy_out(*tile));
            // Spans come from the image just stored, in the same index order as the tiles.
            tiles.fill_spans.push_back(row_spans(tiles.fill_tiles.back()));
            if (separate_stroke) {
                std::optional<Canvas> stroke_tile = Canvas::transparent(tiles.width, tiles.height);
                if (!stroke_tile) return std::nullopt;
                stroke_path(*stroke_tile, shape, at, stroke->color, stroke->stroke, nullptr);
                tiles.stroke_tiles.push_back(copy_out(*stroke_tile));
                tiles.stroke_spans.push_back(row_spans(tiles.stroke_tiles.back()));
            }
        }
    }
    return tiles;
}

void draw_markers_tiled(Canvas& canvas, const MarkersNode& node, const StampTiles& tiles,
                        const Affine& t, const CoverageMask* mask,
                        const std::vector<MarkerRef>* points) {
    const std::optional<MaskView> mask_view =
        mask ? std::optional<MaskView>(mask->view()) : std::nullopt;
    const PixelView target = canvas.begin_direct();
    // A stamp's top-left pixel lands within a pixel of (x, y) - offset (the
    // phase moves it up to 7/8 px, the rounding half a pixel more), so points
    // whose stamp cannot reach the target, with 2 px to spare, are skipped
    // before any rounding: most points of a banded render lie in other bands.
    // Not-a-number and infinite positions fail these tests too.
    const float above = tiles.offset_y - float(tiles.height) - 2.0f;
    // These are float bounds on the position, tested before any rounding or integer conversion.
    const float below = tiles.offset_y + float(target.height) + 2.0f;
    const float left = tiles.offset_x - float(tiles.width) - 2.0f;
    const float right = tiles.offset_x + float(target.width) + 2.0f;
    auto stamp = [&](std::size_t i, Point p) {
        const float y = static_cast<float>(t.b * p.x + t.d * p.y + t.f);
        // Any comparison with NaN is false, so a NaN position fails here and is skipped.
        if (!(y > above && y < below)) return;
        const float x = static_cast<float>(t.a * p.x + t.c * p.y + t.e);
        if (!(x > left && x < right)) return;
        const int phase_x = eighth_phase(x), phase_y = eighth_phase(y);
        // The phase fraction is already drawn into the tile, so it is taken off before rounding to
        // a whole pixel.
        const std::int64_t tx = nearest_pixel(x - tiles.offset_x - phase_x / 8.0f);
        const std::int64_t ty = nearest_pixel(y - tiles.offset_y - phase_y / 8.0f);
        std::optional<Color> tint;
        // A point past the end of the colour list is tinted opaque black.
        if (node.colors) tint = i < node.colors->size() ? (*node.colors)[i] : kOpaqueBlack;
        const std::size_t index = phase_x + kStampPhases * phase_y;
        const MaskView* m = mask_view ? &*mask_view : nullptr;
        // Only stroke tiles follow fill tiles, and they are never tinted.
        blit_tile(target, tiles.fill_tiles[index], tx, ty, m, tint, tiles.fill_spans[index].data());
        if (!tiles.stroke_tiles.empty())
            blit_tile(target, tiles.stroke_tiles[index], tx, ty, m, std::nullopt,
                      tiles.stroke_spans[index].data());
    };
    if (points) {
        // ref.index, not the position in the list, picks the point's colour, so a band's subset is
        // tinted as the full list would be.
        for (const MarkerRef& ref : *points) stamp(ref.index, ref.p);
    } else {
        for (std::size_t i = 0; i < node.points.size(); ++i) stamp(i, node.points[i]);
    }
    // Closes the direct access opened at the start of this function.
    canvas.end_direct();
}

void draw_markers_direct(Canvas& canvas, const MarkersNode& node, const RasterPath& shape,
                         const MarkerPaint& paint, const Affine& t, const CoverageMask* mask) {
    for (std::size_t i = 0; i < node.points.size(); ++i) {
        const Point p = node.points[i];
        // Moves the translation to the point's device position, so the shape is drawn centred on
        // it.
        const Affine at{t.a, t.b, t.c, t.d, t.a * p.x + t.c * p.y + t.e,
                        t.b * p.x + t.d * p.y + t.f};
        std::optional<Color> fill = paint.fill;
        std::optional<Color> stroke;
        if (paint.stroke) stroke = paint.stroke->color;
        if (node.colors) {
            const std::optional<Color> own =
                i < node.colors->size() ? std::optional<Color>((*node.colors)[i]) : std::nullopt;
            (paint.colors_stroke ? stroke : fill) = own;
            if (paint.colors_stroke && !paint.stroke) stroke.reset();
        }
        if (fill) fill_path(canvas, shape, at, *fill, paint.fill_rule, mask);
        // stroke is only ever set while paint.stroke is present, so the dereference holds.
        if (stroke) stroke_path(canvas, shape, at, *stroke, paint.stroke->stroke, mask);
    }
}

}  // namespace corvanth::raster
