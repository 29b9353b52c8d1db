// Python results of the colour functions: colour tuples and lists of them,
// and the table of the colour-space functions (color_space_functions.cpp).
#pragma once

#include <Python.h>

#include <vector>

#include "colorspace.hpp"

namespace corvanth::py {

PyObject* rgb_tuple(const Rgb8& rgb);          // (r, g, b) of int
PyObject* float_triple(const Triple& values);  // three floats
// A new list of (r, g, b) tuples, one per colour.
template <typename Colors>
PyObject* rgb_list(const Colors& colors) {
    PyObject* list = PyList_New(Py_ssize_t(colors.size()));
    if (list == nullptr) return nullptr;
    Py_ssize_t i = 0;
    for (const Rgb8& color : colors) {
        PyObject* item = rgb_tuple(color);
        if (item == nullptr) {
            Py_DECREF(list);
            return nullptr;
        }
        PyList_SET_ITEM(list, i++, item);
    }
    return list;
}

void add_color_space_functions(std::vector<PyMethodDef>& table);

}  // namespace corvanth::py
