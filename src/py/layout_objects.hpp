// The result classes of the figure layout: Rect, AxesLayout and Layout.
// Not constructible from Python; every attribute read returns a new object
// holding a copy, so a result can never be changed through its attributes.
#pragma once

#include <Python.h>

#include "figure.hpp"

namespace corvanth::py {

// A new Layout object owning the solved layout; nullptr with an exception set.
PyObject* new_layout_object(Layout layout);

}  // namespace corvanth::py
