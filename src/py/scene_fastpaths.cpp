// Scene methods of the data-to-device fast paths: lines and bands from raw
// data arrays, scatter markers and colormapped images.
#include <optional>
#include <string>
#include <vector>

#include "binding.hpp"
#include "colormapped.hpp"
#include "fast_paths.hpp"
#include "markers.hpp"
#include "registry.hpp"

namespace corvanth::py {

namespace {

// Converter for the optional dash argument. Each list element goes through to_float32 into out,
// and a false result stops argument reading.
bool to_dash(PyObject* obj, std::vector<float>& out) { return to_list(obj, out, to_float32); }

// Reads ax, bx, ay, by at `first`..`first`+3; the scales are parsed later.
bool read_affine(Arguments& in, std::size_t first, DeviceMapping& mapping) {
    // The && chain stops at the first failed read. The four indices follow each docstring: 2..5
    // for lines and markers, 3..6 for bands.
    return in.f64(first, mapping.ax) && in.f64(first + 1, mapping.bx) &&
           in.f64(first + 2, mapping.ay) && in.f64(first + 3, mapping.by);
}

// The scale names come last in every signature, so they are turned into scale functions only after
// every other argument has been read.
void parse_scales(DeviceMapping& mapping, const std::string& x_scale, const std::string& y_scale) {
    mapping.x_scale = ScaleFn::parse(x_scale);
    mapping.y_scale = ScaleFn::parse(y_scale);
}

// The argument indices read below follow this parameter order, and the name before '(' is the one
// used in call errors, so the text and the reads must change together.
constexpr char kAddLineXformDoc[] =
    "add_line_xform($self, xs, ys, ax, bx, ay, by, stroke_color, stroke_width=1.0, dash=None, "
    "cap=\"round\", join=\"round\", simplify=True, simplify_threshold=0.1, x_scale=\"linear\", "
    "y_scale=\"linear\")\n--\n\n"
    "Append a stroked polyline through the data points mapped to (bx + ax * fx(x), "
    "by + ay * fy(y)), split at unusable points and simplified to simplify_threshold device "
    "units.";

// Reads the arguments, turns the scale names into functions, packs the stroke, and appends the
// node built from the data arrays. On any failed read it returns nullptr without touching the
// scene.
PyObject* add_line_xform(Arguments& in, Scene& scene) {
    std::vector<double> xs, ys;
    DeviceMapping mapping;
    Color stroke_color;
    double stroke_width = 1.0;
    std::optional<std::vector<float>> dash;
    std::string cap = "round", join = "round", x_scale = "linear", y_scale = "linear";
    LineOptions options;
    // Positions 2..5 are consumed by read_affine, which is why stroke_color sits at 6.
    if (!in.f64_data(0, xs) || !in.f64_data(1, ys) || !read_affine(in, 2, mapping) ||
        !in.color(6, stroke_color) || !in.f64(7, stroke_width) ||
        !in.get_optional(8, dash, to_dash) || !in.string(9, cap) || !in.string(10, join) ||
        !in.boolean(11, options.simplify) || !in.f64(12, options.simplify_threshold) ||
        !in.string(13, x_scale) || !in.string(14, y_scale))
        return nullptr;
    parse_scales(mapping, x_scale, y_scale);
    // dash is moved into the style; it is not read again afterwards.
    StrokeStyle stroke{stroke_color, stroke_width, std::move(dash), cap, join};
    // Unlike the band, the line node is appended unconditionally, whatever build_line_node made of
    // the points.
    push_node(scene, build_line_node(xs, ys, mapping, stroke, options));
    Py_RETURN_NONE;
}

constexpr char kAddBandXformDoc[] =
    "add_band_xform($self, seq, lo, hi, ax, bx, ay, by, fill_color, swap_axes=False, "
    "x_scale=\"linear\", y_scale=\"linear\")\n--\n\n"
    "Append a filled band between (seq, lo) and (seq, hi), or between (lo, seq) and (hi, seq) "
    "when swap_axes is set, with unusable points left out.";

// Reads the arguments, maps seq, lo and hi through the same DeviceMapping, and appends a filled
// band node.
PyObject* add_band_xform(Arguments& in, Scene& scene) {
    std::vector<double> seq, lo, hi;
    DeviceMapping mapping;
    Color fill_color;
    bool swap_axes = false;
    std::string x_scale = "linear", y_scale = "linear";
    if (!in.f64_data(0, seq) || !in.f64_data(1, lo) || !in.f64_data(2, hi) ||
        !read_affine(in, 3, mapping) || !in.color(7, fill_color) || !in.boolean(8, swap_axes) ||
        !in.string(9, x_scale) || !in.string(10, y_scale))
        return nullptr;
    parse_scales(mapping, x_scale, y_scale);
    // When build_band_node yields nothing, the scene is left unchanged and the call still returns
    // None.
    if (auto node = build_band_node(seq, lo, hi, mapping, fill_color, swap_axes))
        push_node(scene, std::move(*node));
    Py_RETURN_NONE;
}

// The parameters the two marker calls share, after the per-point paint at
// position 8: edge_color, edge_width, x_scale, y_scale.
struct MarkerArguments {
    std::vector<double> xs, ys;
    DeviceMapping mapping;
    // Copied into style.code only once the tail has been read.
    std::string marker;
    MarkerStyle style;
    std::string x_scale = "linear", y_scale = "linear";
};

// Reads positions 0..7. Position 8 is left to each caller because one marker call takes a single
// colour there and the other takes a list.
bool read_marker_head(Arguments& in, MarkerArguments& out) {
    return in.f64_data(0, out.xs) && in.f64_data(1, out.ys) && read_affine(in, 2, out.mapping) &&
           in.string(6, out.marker) && in.f64(7, out.style.diameter);
}

// Reads positions 9..12, then fills the mapping's scales and the style's shape code. It is meant
// to run after read_marker_head, since it uses the marker string that call read.
bool read_marker_tail(Arguments& in, MarkerArguments& out) {
    if (!in.get_optional(9, out.style.edge_color, to_color) || !in.f64(10, out.style.edge_width) ||
        !in.string(11, out.x_scale) || !in.string(12, out.y_scale))
        return false;
    parse_scales(out.mapping, out.x_scale, out.y_scale);
    out.style.code = out.marker;
    return true;
}

constexpr char kAddMarkersXformDoc[] =
    "add_markers_xform($self, xs, ys, ax, bx, ay, by, marker, diameter, fill_color, "
    "edge_color=None, edge_width=1.0, x_scale=\"linear\", y_scale=\"linear\")\n--\n\n"
    "Append one marker shape (\"+\", \"x\", \"s\", \"D\", \"^\", \"v\", else a circle) of the "
    "given diameter stamped at every usable mapped data point.";

PyObject* add_markers_xform(Arguments& in, Scene& scene) {
    MarkerArguments args;
    Color fill_color;
    // The head, position 8 and the tail are read in order, so a failure anywhere returns before
    // any node is built.
    if (!read_marker_head(in, args) || !in.color(8, fill_color) || !read_marker_tail(in, args))
        return nullptr;
    push_node(scene, build_markers_node(args.xs, args.ys, args.mapping, args.style, fill_color));
    Py_RETURN_NONE;
}

constexpr char kAddMarkersXformColoredDoc[] =
    "add_markers_xform_colored($self, xs, ys, ax, bx, ay, by, marker, diameter, colors, "
    "edge_color=None, edge_width=1.0, x_scale=\"linear\", y_scale=\"linear\")\n--\n\n"
    "Append one marker shape stamped at every usable mapped data point, each filled with its own "
    "colour from colors. \"+\" and \"x\" enclose no area: they show only through edge_color.";

PyObject* add_markers_xform_colored(Arguments& in, Scene& scene) {
    MarkerArguments args;
    std::vector<Color> colors;
    // Each element of the list is converted through to_color; one bad element fails the whole
    // call.
    if (!read_marker_head(in, args) || !in.get_list(8, colors, to_color) ||
        !read_marker_tail(in, args))
        return nullptr;
    push_node(scene,
              build_colored_markers_node(args.xs, args.ys, args.mapping, args.style, colors));
    Py_RETURN_NONE;
}

constexpr char kAddColormappedImageDoc[] =
    "add_colormapped_image($self, values, width, height, vmin, vmax, lut, origin_upper, x, y, w, "
    "h, norm=\"linear\", flip_x=False)\n--\n\n"
    "Append a width x height field of values (row-major, row 0 first) coloured from a 1024-byte "
    "RGBA lookup table through the norm, stretched over the rectangle (x, y, w, h).";

// Reads the field, the lookup table and the placement, then appends the image node built from
// them. A build failure becomes a ValueError, and nothing is appended.
PyObject* add_colormapped_image(Arguments& in, Scene& scene) {
    std::vector<double> values;
    Bytes lut;
    ColormappedImage image;
    ImageRect rect;
    std::string norm = "linear";
    // The docstring's 1024-byte table is 256 RGBA entries of 4 bytes each.
    if (!in.f64_data(0, values) || !in.u32(1, image.width) || !in.u32(2, image.height) ||
        !in.f64(3, image.vmin) || !in.f64(4, image.vmax) || !in.bytes(5, lut) ||
        !in.boolean(6, image.origin_upper) || !in.f64(7, rect.x) || !in.f64(8, rect.y) ||
        !in.f64(9, rect.w) || !in.f64(10, rect.h) || !in.string(11, norm) ||
        !in.boolean(12, image.flip_x))
        return nullptr;
    image.norm = norm;
    Result<ImageNode> node = build_colormapped_image(values, lut, image, rect);
    // The builder's message is passed through as the ValueError text, and the scene stays
    // unchanged.
    if (!node) return raise_value_error(node.error());
    push_node(scene, std::move(*node));
    Py_RETURN_NONE;
}

// Uses one Doc for both the argument rules and the Python docstring. Every fast path takes
// exclusive access because each one appends to the scene.
template <const char* Doc, PyObject* (*Body)(Arguments&, Scene&)>
PyMethodDef exclusive_method(const char* name) {
    return method_def(name, scene_method<Doc, Access::Exclusive, Body>, Doc);
}

}  // namespace

// The Python name given here should match the name at the start of each Doc, which is the one call
// errors report.
void add_fast_path_methods(std::vector<PyMethodDef>& table) {
    table.push_back(exclusive_method<kAddLineXformDoc, add_line_xform>("add_line_xform"));
    table.push_back(exclusive_method<kAddBandXformDoc, add_band_xform>("add_band_xform"));
    table.push_back(
        exclusive_method<kAddMarkersXformDoc, add_markers_xform>("add_markers_xform"));
    table.push_back(exclusive_method<kAddMarkersXformColoredDoc, add_markers_xform_colored>(
        "add_markers_xform_colored"));
    table.push_back(exclusive_method<kAddColormappedImageDoc, add_colormapped_image>(
        "add_colormapped_image"));
}

}  // namespace corvanth::py
