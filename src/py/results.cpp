#include "results.hpp"

namespace corvanth::py {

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
    untrack_if_acyclic(tuple);
    return tuple;
}

PyObject* float_pair(double x, double y) {
    PyObject* tuple = PyTuple_New(2);
    if (tuple == nullptr) return nullptr;
    // A tuple is cleared (its items dropped) when freed, so an item that
    // failed leaves nothing behind once the tuple goes.
    PyObject* first = PyFloat_FromDouble(x);
    if (first == nullptr) {
        Py_DECREF(tuple);
        return nullptr;
    }
    PyTuple_SET_ITEM(tuple, 0, first);
    PyObject* second = PyFloat_FromDouble(y);
    if (second == nullptr) {
        Py_DECREF(tuple);
        return nullptr;
    }
    PyTuple_SET_ITEM(tuple, 1, second);
    PyObject_GC_UnTrack(tuple);
    return tuple;
}

PyObject* float_list(std::span<const double> values) {
    return build_list(values.size(), [&](std::size_t i) { return PyFloat_FromDouble(values[i]); });
}

}  // namespace corvanth::py
