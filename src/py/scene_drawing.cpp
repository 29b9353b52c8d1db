// Scene methods of the general drawing calls: paths, groups and images.
#include <optional>
#include <string>

#include "binding.hpp"
#include "drawing.hpp"
#include "registry.hpp"

namespace corvanth::py {

namespace {

constexpr char kAddPathDoc[] =
    "add_path($self, points, stroke_color=None, stroke_width=1.0, fill_color=None, close=False, "
    "dash=None, cap=\"butt\", join=\"round\", fill_rule=\"nonzero\")\n--\n\n"
    "Append a polyline through points (a list of (x, y) tuples), filled first, then stroked.";

// Parameter defaults match the signature in kAddPathDoc. Readers stop at the first bad argument,
// leaving its exception set, and the node is built only after all of them succeed, so a rejected
// call leaves the scene unchanged.
PyObject* add_path(Arguments& in, Scene& scene) {
    std::vector<Point> points;
    std::optional<Color> stroke_color, fill_color;
    double stroke_width = 1.0;
    bool close = false;
    std::optional<std::vector<float>> dash;
    std::string cap = "butt", join = "round", fill_rule = "nonzero";
    if (!in.get_list(0, points, to_point) || !in.get_optional(1, stroke_color, to_color) ||
        !in.f64(2, stroke_width) || !in.get_optional(3, fill_color, to_color) ||
        !in.boolean(4, close) ||
        !in.get_optional(5, dash,
                         [](PyObject* obj, std::vector<float>& out) {
                             // Adapts to_list with to_float32 to the (obj, out) converter shape
                             // that get_optional expects, so dash becomes a list of float when it
                             // is given.
                             return to_list(obj, out, to_float32);
                         }) ||
        !in.string(6, cap) || !in.string(7, join) || !in.string(8, fill_rule))
        return nullptr;

    // cap and join are copied in, while dash is moved, because it is not used again; fill_rule
    // goes to build_path_node on its own instead of inside the stroke.
    StrokeStyle stroke{stroke_color, stroke_width, std::move(dash), cap, join};
    push_node(scene, build_path_node(points, stroke, fill_color, close, fill_rule));
    Py_RETURN_NONE;
}

constexpr char kBeginGroupDoc[] =
    "begin_group($self, a, b, c, d, e, f, clip=None, opacity=1.0, clip_circle=None)\n--\n\n"
    "Open a group with transform (a, b, c, d, e, f), an optional clip rectangle (x, y, w, h) or "
    "circle (cx, cy, r), and an opacity.";

PyObject* begin_group(Arguments& in, Scene& scene) {
    Affine transform;
    // The pointer table lets the six transform numbers be read by position 0 to 5 in one loop; a
    // failing read returns before any group is built.
    double* fields[] = {&transform.a, &transform.b, &transform.c,
                        &transform.d, &transform.e, &transform.f};
    for (std::size_t i = 0; i < 6; ++i)
        if (!in.f64(i, *fields[i])) return nullptr;
    GroupClip clip;
    float opacity = 1.0f;
    // The clip rectangle and the clip circle are read independently, so a call may set both,
    // either or neither; opacity is read as a 32-bit float.
    if (!in.get_optional(6, clip.rect, to_float_tuple<4>) || !in.f32(7, opacity) ||
        !in.get_optional(8, clip.circle, to_float_tuple<3>))
        return nullptr;
    // The group is pushed onto scene.stack directly rather than through push_node, and it stays
    // open for later nodes until end_group closes it.
    scene.stack.push_back(build_group(transform, clip, opacity));
    Py_RETURN_NONE;
}

constexpr char kEndGroupDoc[] =
    "end_group($self)\n--\n\n"
    "Close the innermost open group; does nothing when no group is open.";

PyObject* end_group_method(Arguments&, Scene& scene) {
    end_group(scene);
    Py_RETURN_NONE;
}

constexpr char kAddImageDoc[] =
    "add_image($self, rgba, width, height, x, y, w, h, flip_x=False, flip_y=False)\n--\n\n"
    "Append an RGBA8 image (straight alpha, top row first) stretched over the rectangle "
    "(x, y, w, h).";

// The pixel bytes are moved into build_image_node rather than copied; every argument is read
// before the node is built.
PyObject* add_image(Arguments& in, Scene& scene) {
    Bytes rgba;
    std::uint32_t width = 0, height = 0;
    double x = 0, y = 0, w = 0, h = 0;
    ImageFlip flip;
    if (!in.bytes(0, rgba) || !in.u32(1, width) || !in.u32(2, height) || !in.f64(3, x) ||
        !in.f64(4, y) || !in.f64(5, w) || !in.f64(6, h) || !in.boolean(7, flip.x) ||
        !in.boolean(8, flip.y))
        return nullptr;
    push_node(scene, build_image_node(std::move(rgba), width, height, x, y, w, h, flip));
    Py_RETURN_NONE;
}

}  // namespace

// All four methods change the scene, so each is registered with Access::Exclusive.
void add_drawing_methods(std::vector<PyMethodDef>& table) {
    table.push_back(method_def(
        "add_path", scene_method<kAddPathDoc, Access::Exclusive, add_path>, kAddPathDoc));
    table.push_back(method_def("begin_group",
                               scene_method<kBeginGroupDoc, Access::Exclusive, begin_group>,
                               kBeginGroupDoc));
    table.push_back(method_def("end_group",
                               scene_method<kEndGroupDoc, Access::Exclusive, end_group_method>,
                               kEndGroupDoc));
    table.push_back(method_def(
        "add_image", scene_method<kAddImageDoc, Access::Exclusive, add_image>, kAddImageDoc));
}

}  // namespace corvanth::py
