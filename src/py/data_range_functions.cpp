// Module functions of the range scans and the 3D camera. All keep the
// interpreter attached: each is one short pass over its arrays. The scans
// of data_range, positive_range and paired_range read each value once, so
// they read a float64 buffer in place instead of copying it first.
#include <optional>
#include <vector>

#include "binding.hpp"
#include "projection.hpp"
#include "ranges.hpp"
#include "registry.hpp"
#include "results.hpp"

namespace corvanth::py {

namespace {

// Gives None when there is no range. Otherwise Py_BuildValue makes a new pair of floats, or
// returns nullptr with an exception set.
PyObject* range_or_none(const std::optional<FiniteRange>& range) {
    if (!range) Py_RETURN_NONE;
    return Py_BuildValue("(dd)", range->min, range->max);
}

constexpr char kDataRangeDoc[] =
    "data_range(values)\n--\n\n"
    "(min, max) of the finite values, or None when there are none.";

PyObject* data_range_function(Arguments& in) {
    F64View values;
    // The view keeps the buffer export until this function returns, so the span that data_range
    // scans stays valid.
    if (!in.f64_view(0, values)) return nullptr;
    return range_or_none(data_range(values.values()));
}

constexpr char kPositiveRangeDoc[] =
    "positive_range(values)\n--\n\n"
    "(min, max) of the finite values greater than 0, or None when there are none.";

PyObject* positive_range_function(Arguments& in) {
    F64View values;
    if (!in.f64_view(0, values)) return nullptr;
    return range_or_none(positive_range(values.values()));
}

constexpr char kPairedRangeDoc[] =
    "paired_range(xs, ys)\n--\n\n"
    "((xmin, xmax), (ymin, ymax)) over the vertices whose x and y are both finite, or None.";

PyObject* paired_range_function(Arguments& in) {
    F64View xs, ys;
    if (!in.f64_view(0, xs) || !in.f64_view(1, ys)) return nullptr;
    // The two views are scanned together in one pass. Any pairing rule for inputs of different
    // lengths belongs to paired_range.
    const std::optional<PairedRange> range = paired_range(xs.values(), ys.values());
    if (!range) Py_RETURN_NONE;
    // The nested format builds a tuple of two pairs, x first and then y.
    return Py_BuildValue("((dd)(dd))", range->x.min, range->x.max, range->y.min, range->y.max);
}

constexpr char kOffsetRangeDoc[] =
    "offset_range(values, offsets, two_sided=True)\n--\n\n"
    "(min, max) over the finite values + offsets (and values - offsets when two_sided), or None.";

PyObject* offset_range_function(Arguments& in) {
    std::vector<double> values, offsets;
    // The starting value true matches the documented default of two_sided. Unlike the three scans
    // above, values and offsets are copied into vectors.
    bool two_sided = true;
    if (!in.f64_data(0, values) || !in.f64_data(1, offsets) || !in.boolean(2, two_sided))
        return nullptr;
    return range_or_none(offset_range(values, offsets, two_sided));
}

constexpr char kProject3dDoc[] =
    "project3d(xs, ys, zs, elev, azim, xmin, xspan, ymin, yspan, zmin, zspan, ccx, ccy, scx, "
    "scy, scale)\n--\n\n"
    "Project data vertices through the orthographic camera (elev, azim in degrees) to "
    "(device_x, device_y, depth), three lists as long as the shortest input.";

PyObject* project3d_function(Arguments& in) {
    std::vector<double> xs, ys, zs;
    double elev = 0, azim = 0;
    DataBox box{};
    ScreenMap screen{};
    // Entry i is filled from argument 3 + i, so this order is the order of the signature. For
    // example, argument 8 is entry 5, box.yspan. The 13 entries cover arguments 3 to 15, which is
    // all 16 parameters counting the three arrays.
    double* numbers[] = {&elev,       &azim,       &box.xmin,  &box.xspan, &box.ymin,
                         &box.yspan,  &box.zmin,   &box.zspan, &screen.ccx, &screen.ccy,
                         &screen.scx, &screen.scy, &screen.scale};
    if (!in.f64_data(0, xs) || !in.f64_data(1, ys) || !in.f64_data(2, zs)) return nullptr;
    for (std::size_t i = 0; i < std::size(numbers); ++i)
        if (!in.f64(3 + i, *numbers[i])) return nullptr;

    // The camera is built from elev and azim alone; the data box and screen map are passed
    // separately.
    const Projected projected = project3d(xs, ys, zs, make_camera(elev, azim), box, screen);
    // Each list is built only if the one before it succeeded, so after a failure the later
    // pointers stay null.
    PyObject* x = float_list(projected.x);
    PyObject* y = x ? float_list(projected.y) : nullptr;
    PyObject* depth = y ? float_list(projected.depth) : nullptr;
    // PyTuple_Pack takes its own references, so the three releases below drop this function's
    // references whether packing succeeded or not. Py_XDECREF skips the null ones.
    PyObject* result = depth ? PyTuple_Pack(3, x, y, depth) : nullptr;
    Py_XDECREF(x);
    Py_XDECREF(y);
    Py_XDECREF(depth);
    return result;
}

constexpr char kCubeScreenBboxDoc[] =
    "cube_screen_bbox(elev, azim)\n--\n\n"
    "(min_x, max_x, min_y, max_y): the screen extent of the unit data cube for the camera.";

PyObject* cube_screen_bbox_function(Arguments& in) {
    double elev = 0, azim = 0;
    if (!in.f64(0, elev) || !in.f64(1, azim)) return nullptr;
    // The bounding box depends only on the two camera angles, not on any data.
    const ScreenBox box = cube_screen_bbox(elev, azim);
    return Py_BuildValue("(dddd)", box.min_x, box.max_x, box.min_y, box.max_y);
}

}  // namespace

void add_range_functions(std::vector<PyMethodDef>& table) {
    // Each entry pairs a Python name with module_function instantiated on its docstring and
    // handler, the same pattern as add_data_functions.
    table.push_back(method_def("data_range", module_function<kDataRangeDoc, data_range_function>,
                               kDataRangeDoc));
    table.push_back(method_def("positive_range",
                               module_function<kPositiveRangeDoc, positive_range_function>,
                               kPositiveRangeDoc));
    table.push_back(method_def("paired_range",
                               module_function<kPairedRangeDoc, paired_range_function>,
                               kPairedRangeDoc));
    table.push_back(method_def("offset_range",
                               module_function<kOffsetRangeDoc, offset_range_function>,
                               kOffsetRangeDoc));
    table.push_back(method_def("project3d", module_function<kProject3dDoc, project3d_function>,
                               kProject3dDoc));
    table.push_back(method_def("cube_screen_bbox",
                               module_function<kCubeScreenBboxDoc, cube_screen_bbox_function>,
                               kCubeScreenBboxDoc));
}

}  // namespace corvanth::py
