#include "data_results.hpp"

namespace corvanth::py {

namespace {

// Fills a new list of n items from make(i); any failure drops the list.
template <typename Make>
PyObject* build_list(std::size_t n, Make make) {
    PyObject* list = PyList_New(Py_ssize_t(n));
    if (list == nullptr) return nullptr;
    for (std::size_t i = 0; i < n; ++i) {
        PyObject* item = make(i);
        if (item == nullptr) {
            Py_DECREF(list);
            return nullptr;
        }
        PyList_SET_ITEM(list, Py_ssize_t(i), item);
    }
    return list;
}

}  // namespace

PyObject* steal_into_tuple(std::initializer_list<PyObject*> items) {
    bool complete = true;
    for (PyObject* item : items) complete = complete && item != nullptr;
    PyObject* tuple = complete ? PyTuple_New(Py_ssize_t(items.size())) : nullptr;
    if (tuple == nullptr) {
        for (PyObject* item : items) Py_XDECREF(item);
        return nullptr;
    }
    Py_ssize_t i = 0;
    for (PyObject* item : items) PyTuple_SET_ITEM(tuple, i++, item);
    return tuple;
}

PyObject* float_list(std::span<const double> values) {
    return build_list(values.size(), [&](std::size_t i) { return PyFloat_FromDouble(values[i]); });
}

PyObject* point_list(std::span<const data::GridPoint> points) {
    return build_list(points.size(), [&](std::size_t i) {
        return steal_into_tuple({PyFloat_FromDouble(points[i].x), PyFloat_FromDouble(points[i].y)});
    });
}

PyObject* raise_refusal(const data::Refusal& refusal) {
    PyObject* type = refusal.kind == data::RefusalKind::AllocationLimit ? PyExc_MemoryError
                                                                        : PyExc_ValueError;
    PyErr_SetString(type, refusal.message.c_str());
    return nullptr;
}

}  // namespace corvanth::py
