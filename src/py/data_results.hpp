// Python results of the data helpers: lists of floats and points, and the
// exceptions their refusals become.
#pragma once

#include <Python.h>

#include <initializer_list>
#include <span>

#include "contour_stitch.hpp"
#include "refusal.hpp"
#include "results.hpp"

namespace corvanth::py {

// A new list of (x, y) float tuples, or nullptr with an exception set.
PyObject* point_list(std::span<const data::GridPoint> points);

// Raises ValueError or MemoryError with the refusal's message; returns nullptr.
PyObject* raise_refusal(const data::Refusal& refusal);

}  // namespace corvanth::py
