// Scene methods of math labels: drawing, measuring, unknown commands.
#include <string>
#include <vector>

#include "binding.hpp"
#include "entry.hpp"
#include "registry.hpp"
#include "results.hpp"

namespace corvanth::py {

namespace {

constexpr char kAddMathDoc[] =
    "add_math($self, x, y, text, size, color=(0, 0, 0, 255), font=\"body\")\n--\n\n"
    "Append a label that mixes plain text and TeX-style math between dollar signs, with its "
    "baseline origin at (x, y): one node per glyph run, rule, radical sign, size variant or "
    "accent stroke. Text without a dollar sign is drawn as plain text.";

// Takes exclusive access. math::add_math receives the whole scene because one label can append
// many nodes.
PyObject* add_math(Arguments& in, Scene& scene) {
    double x = 0, y = 0;
    std::string text, font = "body";
    float size = 0;
    Color color{0, 0, 0, 255};
    if (!in.f64(0, x) || !in.f64(1, y) || !in.string(2, text) || !in.f32(3, size) ||
        !in.color(4, color) || !in.string(5, font))
        return nullptr;
    // Text without any dollar sign is still drawn, as plain text, per the docstring.
    math::add_math(scene, x, y, text, size, color, font);
    Py_RETURN_NONE;
}

constexpr char kMeasureMathDoc[] =
    "measure_math($self, text, size, font=\"body\")\n--\n\n"
    "(width, ascent, depth) in points of the label's box; ink, stroke widths and colour-box "
    "padding may reach beyond it.";

// Only reads fonts and text, so the scene is unused; scene_method still takes shared access for
// it.
PyObject* measure_math_method(Arguments& in, Scene&) {
    std::string text, font = "body";
    float size = 0;
    if (!in.string(0, text) || !in.f32(1, size) || !in.string(2, font)) return nullptr;
    const math::MathExtent extent = math::measure_math(text, size, font);
    // The float extents are widened to double to match the "d" format.
    return Py_BuildValue("(ddd)", double(extent.width), double(extent.ascent), double(extent.depth));
}

constexpr char kUnknownCommandsDoc[] =
    "math_unknown_commands($self, text, size, font=\"body\")\n--\n\n"
    "The names (without the backslash) of the commands in the label's math that are not "
    "implemented and are drawn as their own letters, in order, duplicates kept.";

PyObject* math_unknown_commands_method(Arguments& in, Scene&) {
    std::string text, font = "body";
    float size = 0;
    if (!in.string(0, text) || !in.f32(1, size) || !in.string(2, font)) return nullptr;
    // The font name is resolved by call_fonts first. The list keeps every occurrence, in order.
    return string_list(math::unknown_commands(math::call_fonts(font), text, size));
}

}  // namespace

// add_math is registered as exclusive because it appends nodes; the two queries are shared and can
// run alongside exports.
void add_math_methods(std::vector<PyMethodDef>& table) {
    table.push_back(method_def(
        "add_math", scene_method<kAddMathDoc, Access::Exclusive, add_math>, kAddMathDoc));
    table.push_back(method_def("measure_math",
                               scene_method<kMeasureMathDoc, Access::Shared, measure_math_method>,
                               kMeasureMathDoc));
    table.push_back(method_def(
        "math_unknown_commands",
        scene_method<kUnknownCommandsDoc, Access::Shared, math_unknown_commands_method>,
        kUnknownCommandsDoc));
}

}  // namespace corvanth::py
