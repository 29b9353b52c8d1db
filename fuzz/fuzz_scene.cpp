// Scene programs: the input decoded into a sequence of drawing calls (paths
// of every element kind, groups with transforms, clips and opacity, images,
// markers of every code, colormapped images, text and math, with extreme
// and non-finite numbers), the scene exported to PNG, SVG and PDF, and
// each document checked.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "colormapped.hpp"
#include "drawing.hpp"
#include "entry.hpp"
#include "export_checked.hpp"
#include "fast_paths.hpp"
#include "font_setup.hpp"
#include "fuzz_input.hpp"
#include "markers.hpp"
#include "text_calls.hpp"

using namespace corvanth;
using fuzz::FuzzInput;

namespace {

constexpr const char* kCaps[] = {"butt", "round", "square", "Round"};
constexpr const char* kJoins[] = {"round", "miter", "bevel", ""};
constexpr const char* kFillRules[] = {"nonzero", "evenodd", "even-odd"};
constexpr const char* kScales[] = {"linear", "log", "symlog", "symlog:0.5", "symlog:-1",
                                   "logit", "sqrt", "symlog:nan"};
constexpr const char* kMarkers[] = {"o", "+", "x", "s", "D", "^", "v", "", "xx", "\xff"};
constexpr const char* kFonts[] = {"body", "body-bold", "body-italic", "math"};

// The page the scene is drawn on, in points: mostly a figure's size.
struct Page {
    double width, height;
};

Color color(FuzzInput& in) { return Color{in.byte(), in.byte(), in.byte(), in.byte()}; }

std::optional<Color> maybe_color(FuzzInput& in) {
    if (!in.flag()) return std::nullopt;
    return color(in);
}

Point point(FuzzInput& in, const Page& page) {
    return Point{in.coordinate(page.width), in.coordinate(page.height)};
}

// The size of an image on the page (see FuzzInput::size).
Point extent(FuzzInput& in, const Page& page) {
    return Point{in.size(page.width), in.size(page.height)};
}

// Mostly a line width a figure uses; sometimes any number.
double width(FuzzInput& in) {
    const std::uint8_t w = in.byte();
    return w < 200 ? w / 20.0 : in.number();
}

std::optional<std::vector<float>> dash(FuzzInput& in) {
    if (!in.flag()) return std::nullopt;
    std::vector<float> out(in.below(6));
    for (float& v : out) v = in.byte() < 200 ? float(in.byte()) / 8.0f : in.number32();
    return out;
}

StrokeStyle stroke_style(FuzzInput& in, std::optional<Color> stroke_color) {
    StrokeStyle style;
    style.color = stroke_color;
    style.width = width(in);
    style.dash = dash(in);
    style.cap = in.pick(kCaps);
    style.join = in.pick(kJoins);
    return style;
}

// The data-to-device mapping of a plot area covering most of the page.
DeviceMapping mapping(FuzzInput& in, const Page& page) {
    DeviceMapping m;
    if (in.flag()) {
        m.ax = page.width / 10.0;
        m.bx = page.width / 2.0;
        m.ay = -page.height / 10.0;
        m.by = page.height / 2.0;
    } else {
        m.ax = in.number();
        m.bx = in.number();
        m.ay = in.number();
        m.by = in.number();
    }
    m.x_scale = ScaleFn::parse(in.pick(kScales));
    m.y_scale = ScaleFn::parse(in.pick(kScales));
    return m;
}

std::vector<double> data(FuzzInput& in, std::size_t max_count) {
    std::vector<double> out(in.below(max_count + 1));
    for (double& v : out) v = in.byte() < 160 ? double(std::int8_t(in.byte())) / 12.0 : in.number();
    return out;
}

Affine transform(FuzzInput& in, const Page& page) {
    switch (in.below(4)) {
        case 0: return Affine{1, 0, 0, 1, in.coordinate(page.width), in.coordinate(page.height)};
        case 1: {
            const double s = in.byte() / 128.0;
            return Affine{s, 0, 0, -s, in.coordinate(page.width), in.coordinate(page.height)};
        }
        case 2: {
            const double angle = in.byte() * std::numbers::pi / 128.0;
            return Affine{std::cos(angle), std::sin(angle), -std::sin(angle), std::cos(angle),
                          page.width / 2, page.height / 2};
        }
        default:
            // Linear parts of any sign, degenerate or not finite, but never
            // huge and finite: an image under such a scale is resampled to
            // the embedded-image pixel cap on every export, seconds a run
            // that find nothing new. Offsets take any value.
            return Affine{in.size(4.0), in.size(4.0), in.size(4.0), in.size(4.0), in.number(),
                          in.number()};
    }
}

void add_path(Scene& scene, FuzzInput& in, const Page& page) {
    std::vector<Point> points(in.below(24));
    for (Point& p : points) p = point(in, page);
    const std::optional<Color> stroke_color = maybe_color(in);
    const StrokeStyle stroke = stroke_style(in, stroke_color);
    const std::optional<Color> fill = maybe_color(in);
    const bool close = in.flag();
    push_node(scene, build_path_node(points, stroke, fill, close, in.pick(kFillRules)));
}

void begin_group(Scene& scene, FuzzInput& in, const Page& page) {
    const Affine affine = transform(in, page);
    GroupClip clip;
    switch (in.below(3)) {
        case 1:
            clip.rect = std::array<double, 4>{in.coordinate(page.width), in.coordinate(page.height),
                                              in.coordinate(page.width), in.coordinate(page.height)};
            break;
        case 2:
            clip.circle = std::array<double, 3>{in.coordinate(page.width),
                                                in.coordinate(page.height), in.coordinate(page.width)};
            break;
        default: break;
    }
    const float opacity = in.byte() < 200 ? in.byte() / 255.0f : in.number32();
    scene.stack.push_back(build_group(affine, clip, opacity));
}

void add_image(Scene& scene, FuzzInput& in, const Page& page) {
    const std::uint32_t w = std::uint32_t(in.below(9)), h = std::uint32_t(in.below(9));
    // Sometimes shorter than w x h: the call stores a short buffer as given.
    const std::size_t length = in.flag() ? std::size_t(w) * h * 4 : in.below(300);
    Bytes rgba(length);
    for (std::uint8_t& b : rgba) b = in.byte();
    const Point at = point(in, page), size = extent(in, page);
    ImageFlip flip{in.flag(), in.flag()};
    push_node(scene, build_image_node(std::move(rgba), w, h, at.x, at.y, size.x, size.y, flip));
}

void add_line(Scene& scene, FuzzInput& in, const Page& page) {
    const std::vector<double> xs = data(in, 48), ys = data(in, 48);
    const DeviceMapping m = mapping(in, page);
    const StrokeStyle stroke = stroke_style(in, color(in));
    LineOptions options;
    options.simplify = in.flag();
    options.simplify_threshold = in.byte() < 200 ? in.byte() / 50.0 : in.number();
    push_node(scene, build_line_node(xs, ys, m, stroke, options));
}

void add_band(Scene& scene, FuzzInput& in, const Page& page) {
    const std::vector<double> seq = data(in, 24), lo = data(in, 24), hi = data(in, 24);
    const DeviceMapping m = mapping(in, page);
    const Color fill = color(in);
    if (auto node = build_band_node(seq, lo, hi, m, fill, in.flag()))
        push_node(scene, std::move(*node));
}

MarkerStyle marker_style(FuzzInput& in) {
    MarkerStyle style;
    style.code = in.pick(kMarkers);
    style.diameter = in.byte() < 200 ? in.byte() / 8.0 : in.number();
    style.edge_color = maybe_color(in);
    style.edge_width = width(in);
    return style;
}

void add_markers(Scene& scene, FuzzInput& in, const Page& page, bool colored) {
    const std::vector<double> xs = data(in, 40), ys = data(in, 40);
    const DeviceMapping m = mapping(in, page);
    const MarkerStyle style = marker_style(in);
    if (!colored) {
        push_node(scene, build_markers_node(xs, ys, m, style, color(in)));
        return;
    }
    std::vector<Color> colors(in.below(std::min(xs.size(), ys.size()) + 2));
    for (Color& c : colors) c = color(in);
    push_node(scene, build_colored_markers_node(xs, ys, m, style, colors));
}

void add_colormapped(Scene& scene, FuzzInput& in, const Page& page) {
    ColormappedImage image;
    image.width = std::uint32_t(in.below(12));
    image.height = std::uint32_t(in.below(12));
    std::vector<double> values(in.flag() ? std::size_t(image.width) * image.height : in.below(40));
    for (double& v : values) v = in.byte() < 200 ? in.byte() / 25.0 : in.number();
    image.vmin = in.number();
    image.vmax = in.number();
    image.norm = in.pick(kScales);
    image.origin_upper = in.flag();
    image.flip_x = in.flag();
    // A ramp, or too short a table now and then.
    Bytes lut(in.byte() < 240 ? 1024 : in.below(1100));
    const std::uint8_t alpha = in.byte();
    for (std::size_t i = 0; i < lut.size(); ++i) lut[i] = i % 4 == 3 ? alpha : std::uint8_t(i / 4);
    const Point at = point(in, page), size = extent(in, page);
    const ImageRect rect{at.x, at.y, size.x, size.y};
    Result<ImageNode> node = build_colormapped_image(values, lut, image, rect);
    if (node) push_node(scene, std::move(*node));
}

float text_size(FuzzInput& in) { return in.byte() < 220 ? 4.0f + in.byte() / 8.0f : in.number32(); }

void add_text(Scene& scene, FuzzInput& in, const Page& page) {
    const Point at = point(in, page);
    const float size = text_size(in);
    const Color c = color(in);
    const char* font = in.pick(kFonts);
    const std::string text = in.bytes(24);
    push_node(scene, build_text_node(at.x, at.y, text, size, c, font));
}

void add_math(Scene& scene, FuzzInput& in, const Page& page) {
    const Point at = point(in, page);
    const float size = text_size(in);
    const Color c = color(in);
    const char* font = in.pick(kFonts);
    const std::string label = in.bytes(40);
    math::add_math(scene, at.x, at.y, label, size, c, font);
}

double page_side(FuzzInput& in) {
    const std::uint8_t side = in.byte();
    return side < 240 ? 10.0 + side : in.number();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::use_fuzz_fonts();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    FuzzInput in(bytes, size);
    Scene scene;
    scene.width = page_side(in);
    scene.height = page_side(in);
    static constexpr double kDpi[] = {72.0, 100.0, 150.0, 36.0, 0.0, -1.0, 1e-3,
                                      std::numeric_limits<double>::quiet_NaN()};
    const double dpi = in.pick(kDpi);
    pdf::PdfOptions options;
    options.tagged = in.flag();
    if (options.tagged) {
        options.title = in.bytes(16);
        options.alt = in.bytes(16);
    }
    // The vector writers embed images at their dpi (200 when it is unusable):
    // kept at the usable dpi the page is rendered at, or 72, so that a
    // page-sized image under a zoom is not resampled to the embedded-image
    // pixel cap on every run.
    options.dpi = std::isfinite(dpi) && dpi > 0.0 ? dpi : 72.0;
    // Where things are drawn: the page, or a figure-sized part of a huge or
    // unusable one. (Images are sized by it, and an image the size of a page
    // 1e18 points wide is resampled to the embedded-image pixel cap on every
    // export: seconds a run that find nothing new.)
    const auto extent = [](double side) {
        return std::isfinite(side) ? std::clamp(side, -1000.0, 1000.0) : 100.0;
    };
    const Page page{extent(scene.width), extent(scene.height)};

    for (int calls = 0; calls < 32 && !in.empty(); ++calls) {
        switch (in.below(12)) {
            case 0: add_path(scene, in, page); break;
            case 1: begin_group(scene, in, page); break;
            case 2: end_group(scene); break;
            case 3: add_image(scene, in, page); break;
            case 4: add_line(scene, in, page); break;
            case 5: add_band(scene, in, page); break;
            case 6: add_markers(scene, in, page, false); break;
            case 7: add_markers(scene, in, page, true); break;
            case 8: add_colormapped(scene, in, page); break;
            case 9: add_text(scene, in, page); break;
            case 10: add_math(scene, in, page); break;
            default: add_path(scene, in, page); break;
        }
    }
    fuzz::export_checked(scene, dpi, options);
    return 0;
}
