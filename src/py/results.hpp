// Building Python results: lists and tuples filled item by item, where any
// failed item drops what was built and leaves its exception set.
#pragma once

#include <Python.h>

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace corvanth::py {

// A new list of n items from make(i) (each a new reference or nullptr).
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

// A tuple whose items are all of types the cycle collector never tracks
// (numbers, strings, None) can never be part of a reference cycle. Taking
// such a tuple off the collector's list as soon as it is filled keeps a
// result of a million points from making each collection walk it again,
// which otherwise makes building a big result cost more than linear time.
inline void untrack_if_acyclic(PyObject* tuple) {
    for (Py_ssize_t i = 0, n = PyTuple_GET_SIZE(tuple); i < n; ++i)
        if (PyType_IS_GC(Py_TYPE(PyTuple_GET_ITEM(tuple, i)))) return;
    PyObject_GC_UnTrack(tuple);
}

// Keeps the containers of a result that is being built off the cycle
// collector's lists until the whole result is complete. Collections that
// run while it is built (the allocations trigger them) would otherwise walk
// the growing result again and again: a contour result of half a million
// points in 70,000 lists saw six full collections. Nothing but this
// builder can reach the containers meanwhile, so none of them can be part
// of a cycle yet.
class DeferredTracking {
public:
    explicit DeferredTracking(std::size_t expected) { held_.reserve(expected); }
    DeferredTracking(const DeferredTracking&) = delete;
    DeferredTracking& operator=(const DeferredTracking&) = delete;

    // Takes a new tracked container (or nullptr, passed through) off the
    // collector's lists until finish().
    PyObject* hold(PyObject* container) {
        if (container != nullptr && PyObject_GC_IsTracked(container)) {
            PyObject_GC_UnTrack(container);
            held_.push_back(container);
        }
        return container;
    }

    // The finished result, with every held container handed back to the
    // collector; nullptr (a failed build, whose containers are gone) gives
    // nullptr.
    PyObject* finish(PyObject* result) {
        if (result != nullptr)
            for (PyObject* container : held_) PyObject_GC_Track(container);
        held_.clear();
        return result;
    }

private:
    std::vector<PyObject*> held_;
};

// A new tuple of `items`, whose references it takes over. If any item is
// nullptr (its exception already set), drops the others and returns nullptr.
PyObject* steal_into_tuple(std::initializer_list<PyObject*> items);

PyObject* float_list(std::span<const double> values);

inline PyObject* string_result(std::string_view text) {
    return PyUnicode_FromStringAndSize(text.data(), Py_ssize_t(text.size()));
}

// A new list of str from any range of string-like items.
template <typename Strings>
PyObject* string_list(const Strings& items) {
    return build_list(std::size(items),
                      [&](std::size_t i) { return string_result(std::string_view(items[i])); });
}

}  // namespace corvanth::py
