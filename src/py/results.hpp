// Building Python results: lists and tuples filled item by item, where any
// failed item drops what was built and leaves its exception set.
#pragma once

#include <Python.h>

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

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
