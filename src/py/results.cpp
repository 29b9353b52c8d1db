/*
 * Out-of-line result builders: a tuple that takes over ready-made items, taken off the collector
 * when it cannot hold a cycle, and a list of floats.
 */
#include "results.hpp"

namespace corvanth::py {

PyObject* steal_into_tuple(std::initializer_list<PyObject*> items) {
    bool complete = true;
    // Every item is checked before the tuple is allocated; on failure, all non-null items are
    // dropped.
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

PyObject* float_list(std::span<const double> values) {
    return build_list(values.size(), [&](std::size_t i) { return PyFloat_FromDouble(values[i]); });
}

}  // namespace corvanth::py
