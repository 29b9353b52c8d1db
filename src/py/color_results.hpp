// Python results of the colour functions: colour tuples and lists of them,
// and the table of the colour-space functions (color_space_functions.cpp).
#pragma once

#include <Python.h>

#include <vector>

#include "colorspace.hpp"
#include "results.hpp"

namespace corvanth::py {

PyObject* rgb_tuple(const Rgb8& rgb);          // (r, g, b) of int
PyObject* float_triple(const Triple& values);  // three floats
// A new list of (r, g, b) tuples, one per colour.
template <typename Colors>
PyObject* rgb_list(const Colors& colors) {
    return build_list(std::size(colors), [&](std::size_t i) { return rgb_tuple(colors[i]); });
}

void add_color_space_functions(std::vector<PyMethodDef>& table);

}  // namespace corvanth::py
