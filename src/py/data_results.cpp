#include "data_results.hpp"

namespace corvanth::py {

PyObject* point_list(std::span<const data::GridPoint> points) {
    return build_list(points.size(),
                      [&](std::size_t i) { return float_pair(points[i].x, points[i].y); });
}

PyObject* raise_refusal(const data::Refusal& refusal) {
    PyObject* type = refusal.kind == data::RefusalKind::AllocationLimit ? PyExc_MemoryError
                                                                        : PyExc_ValueError;
    PyErr_SetString(type, refusal.message.c_str());
    return nullptr;
}

}  // namespace corvanth::py
