// cairo samples images through pixman, which holds the sampling matrix in
// 16.16 fixed point: over a large enlargement its error moves cell edges by
// whole pixels. Enlarged images on axis-aligned transforms (heatmaps shown
// as crisp cells) are therefore sampled here, in double precision, into a
// device-resolution image that cairo only copies.
#include "draw_image.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "device_polygon.hpp"
#include "through_mask.hpp"

namespace corvanth::raster {

namespace {

// The enlargement from which sampling is done here.
constexpr double kSelfSampledScale = 2.0;

bool self_sampled(const Affine& t) {
    return t.b == 0.0 && t.c == 0.0 &&
           (std::fabs(t.a) >= kSelfSampledScale || std::fabs(t.d) >= kSelfSampledScale);
}

// Source index of each device pixel centre from first to first + count - 1,
// clamped to the image (the edge pixels pad the anti-aliased outline).
std::vector<int> nearest_indices(int first, int count, double scale, double offset, int size) {
    std::vector<int> out(count);
    for (int k = 0; k < count; ++k) {
        const double u = std::floor((first + k + 0.5 - offset) / scale);
        out[k] = u < 0 ? 0 : u >= size ? size - 1 : static_cast<int>(u);
    }
    return out;
}

// The pixels of the image as they fall on the device rectangle
// [x0, x1) x [y0, y1).
ArgbImage sample_enlarged(const ArgbImage& image, const Affine& t, int x0, int y0, int x1, int y1) {
    ArgbImage out;
    out.width = x1 - x0;
    out.height = y1 - y0;
    out.pixels.resize(std::size_t(out.width) * out.height);
    const std::vector<int> columns = nearest_indices(x0, out.width, t.a, t.e, image.width);
    const std::vector<int> rows = nearest_indices(y0, out.height, t.d, t.f, image.height);
    for (int y = 0; y < out.height; ++y) {
        const std::uint32_t* source = image.pixels.data() + std::size_t(rows[y]) * image.width;
        std::uint32_t* target = out.pixels.data() + std::size_t(y) * out.width;
        if (y > 0 && rows[y] == rows[y - 1]) {
            std::copy_n(target - out.width, out.width, target);
            continue;
        }
        for (int x = 0; x < out.width; ++x) target[x] = source[columns[x]];
    }
    return out;
}

// Where the image's rectangle falls on the device: its four corners and
// their box.
struct DeviceOutline {
    std::array<Point, 4> corners;
    Box box;
};

DeviceOutline outline_of(const ArgbImage& image, const Affine& t) {
    const double w = image.width, h = image.height;
    DeviceOutline out{{t.apply({0, 0}), t.apply({w, 0}), t.apply({w, h}), t.apply({0, h})}, {}};
    for (const Point& corner : out.corners) out.box.add(corner.x, corner.y);
    return out;
}

// Fills the outline with a source pattern set up by the caller.
void fill_outline(Canvas& canvas, const DeviceOutline& outline, cairo_pattern_t* pattern,
                  const CoverageMask* mask) {
    through_mask(canvas, mask, outline.box.expanded(1.0), [&](cairo_t* cr) {
        set_device_polygon(cr, outline.corners, canvas.width(), canvas.height());
        cairo_set_source(cr, pattern);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        cairo_fill(cr);
        cairo_set_source_rgba(cr, 0, 0, 0, 0);  // drop the reference to the pattern
    });
    canvas.recover();
}

// A surface over pixels that cairo only reads; they stay shared and const.
cairo_surface_t* surface_over(const ArgbImage& image) {
    return cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(image.pixels.data())),
        CAIRO_FORMAT_ARGB32, image.width, image.height, image.width * 4);
}

void draw_pattern(Canvas& canvas, const ArgbImage& image, const cairo_matrix_t& to_image,
                  const DeviceOutline& outline, const CoverageMask* mask) {
    cairo_surface_t* source = surface_over(image);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(source);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
    // Padding lets the anti-aliased outline pixels take the edge colour
    // instead of fading into transparency twice.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_pattern_set_matrix(pattern, &to_image);
    fill_outline(canvas, outline, pattern, mask);
    cairo_pattern_destroy(pattern);
    cairo_surface_finish(source);
    cairo_surface_destroy(source);
}

}  // namespace

void draw_image(Canvas& canvas, const ArgbImage& image, const Affine& transform,
                const CoverageMask* mask) {
    if (image.width < 1 || image.height < 1 || image.width > kMaxSurfaceSide ||
        image.height > kMaxSurfaceSide)
        return;
    const Affine t = rasteriser_transform(transform);
    if (!t.is_invertible()) return;
    cairo_matrix_t to_image{t.a, t.b, t.c, t.d, t.e, t.f};
    if (cairo_matrix_invert(&to_image) != CAIRO_STATUS_SUCCESS) return;
    for (double v : {to_image.xx, to_image.yx, to_image.xy, to_image.yy, to_image.x0, to_image.y0})
        if (!std::isfinite(v)) return;

    const DeviceOutline outline = outline_of(image, t);
    const Box& device = outline.box;
    if (!device.finite() || !device.expanded(1.0).intersects(canvas_box(canvas))) return;

    if (!self_sampled(t)) {
        draw_pattern(canvas, image, to_image, outline, mask);
        return;
    }
    const int x0 = static_cast<int>(std::max(0.0, std::floor(device.left)));
    const int y0 = static_cast<int>(std::max(0.0, std::floor(device.top)));
    const int x1 = static_cast<int>(std::min<double>(canvas.width(), std::ceil(device.right)));
    const int y1 = static_cast<int>(std::min<double>(canvas.height(), std::ceil(device.bottom)));
    if (x0 >= x1 || y0 >= y1) return;
    const ArgbImage enlarged = sample_enlarged(image, t, x0, y0, x1, y1);
    cairo_matrix_t to_enlarged;
    cairo_matrix_init_translate(&to_enlarged, -x0, -y0);
    draw_pattern(canvas, enlarged, to_enlarged, outline, mask);
}

}  // namespace corvanth::raster
