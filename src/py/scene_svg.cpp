// Scene.to_svg: shared access, detached from the interpreter for the whole
// write; the document comes back as a str.
#include <string>

#include "binding.hpp"
#include "export_svg.hpp"
#include "interpreter.hpp"
#include "registry.hpp"

namespace corvanth::py {

namespace {

constexpr char kToSvgDoc[] =
    "to_svg($self, dpi=200.0)\n--\n\n"
    "Return the scene as an SVG document: vector paths, groups and markers, real text in the "
    "embedded fonts, and images as PNG resampled to dpi (200 when not finite or not positive).";

PyObject* to_svg(Arguments& in, Scene& scene) {
    double dpi = 200.0;
    if (!in.f64(0, dpi)) return nullptr;
    const Scene& shared = scene;
    std::string document = without_interpreter([&] { return svg::scene_to_svg(shared, dpi); },
                                               export_items(shared, dpi / 72.0));
    return PyUnicode_FromStringAndSize(document.data(), static_cast<Py_ssize_t>(document.size()));
}

}  // namespace

void add_svg_methods(std::vector<PyMethodDef>& table) {
    table.push_back(method_def("to_svg", scene_method<kToSvgDoc, Access::Shared, to_svg>, kToSvgDoc));
}

}  // namespace corvanth::py
