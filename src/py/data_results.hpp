// Python results of the data helpers: lists of floats and points, and the
// exceptions their refusals become.
#pragma once

#include <Python.h>

#include <initializer_list>
#include <span>
#include <vector>

#include "contour_stitch.hpp"
#include "refusal.hpp"
#include "results.hpp"

namespace corvanth::py {

// Floats of the whole numbers 0 .. n - 1, each made once and then shared.
// Every contour point lies on a grid edge, so one of its two coordinates is
// a whole number: sharing those halves the objects a big result is made of.
class WholeNumberFloats {
public:
    explicit WholeNumberFloats(std::size_t n) : floats_(n, nullptr) {}
    ~WholeNumberFloats();
    WholeNumberFloats(const WholeNumberFloats&) = delete;
    WholeNumberFloats& operator=(const WholeNumberFloats&) = delete;

    // A new reference to a float of value v, or nullptr with an exception set.
    PyObject* get(double v);

private:
    std::vector<PyObject*> floats_;
};

// A new list of (x, y) float tuples, or nullptr with an exception set.
PyObject* point_list(std::span<const data::GridPoint> points, WholeNumberFloats& floats);

// Raises ValueError or MemoryError with the refusal's message; returns nullptr.
PyObject* raise_refusal(const data::Refusal& refusal);

}  // namespace corvanth::py
