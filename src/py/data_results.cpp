#include "data_results.hpp"

#include <cmath>

namespace corvanth::py {

WholeNumberFloats::~WholeNumberFloats() {
    for (PyObject* f : floats_) Py_XDECREF(f);
}

PyObject* WholeNumberFloats::get(double v) {
    // -0.0 keeps its own object: it equals 0 but is not the same value.
    const bool shared = v >= 0.0 && v < double(floats_.size()) && v == std::floor(v) &&
                        !std::signbit(v);
    if (!shared) return PyFloat_FromDouble(v);
    PyObject*& f = floats_[std::size_t(v)];
    if (f == nullptr) f = PyFloat_FromDouble(v);
    return Py_XNewRef(f);
}

PyObject* point_list(std::span<const data::GridPoint> points, WholeNumberFloats& floats) {
    return build_list(points.size(), [&](std::size_t i) {
        return steal_into_tuple({floats.get(points[i].x), floats.get(points[i].y)});
    });
}

PyObject* raise_refusal(const data::Refusal& refusal) {
    PyObject* type = refusal.kind == data::RefusalKind::AllocationLimit ? PyExc_MemoryError
                                                                        : PyExc_ValueError;
    PyErr_SetString(type, refusal.message.c_str());
    return nullptr;
}

}  // namespace corvanth::py
