// Scene methods that export a finished scene. They hold shared access and
// run detached from the interpreter for the whole render and encode.
#include "binding.hpp"
#include "export_png.hpp"
#include "interpreter.hpp"
#include "registry.hpp"

namespace corvanth::py {

namespace {

PyObject* bytes_object(const Bytes& bytes) {
    return PyBytes_FromStringAndSize(reinterpret_cast<const char*>(bytes.data()),
                                     static_cast<Py_ssize_t>(bytes.size()));
}

constexpr char kToPngDoc[] =
    "to_png($self, dpi=200.0, transparent=False)\n--\n\n"
    "Render the scene at dpi (72 when not finite or not positive) and return PNG file bytes; "
    "transparent leaves the page unfilled.";

PyObject* to_png(Arguments& in, Scene& scene) {
    double dpi = 200.0;
    bool transparent = false;
    if (!in.f64(0, dpi) || !in.boolean(1, transparent)) return nullptr;
    const Scene& shared = scene;
    Result<Bytes> png =
        without_interpreter([&] { return raster::scene_to_png(shared, dpi, transparent); },
                            export_items(shared, dpi / 72.0));
    if (!png) return raise_value_error(png.error());
    return bytes_object(*png);
}

}  // namespace

void add_export_methods(std::vector<PyMethodDef>& table) {
    table.push_back(
        method_def("to_png", scene_method<kToPngDoc, Access::Shared, to_png>, kToPngDoc));
}

}  // namespace corvanth::py
