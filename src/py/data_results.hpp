// Python results of the data helpers: lists of floats and points, and the
// exceptions their refusals become.
#pragma once

#include <Python.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

#include "bin_counts.hpp"
#include "contour_stitch.hpp"
#include "hexbin.hpp"
#include "refusal.hpp"
#include "results.hpp"

namespace corvanth::py {

// Floats of the whole numbers 0 .. n - 1, each made once and then shared
// (floats are immutable, and no result promises distinct objects). Every
// contour point lies on a grid edge, so one of its two coordinates is a
// whole number; most bins of a histogram hold 0 or a small count. Sharing
// those makes a big result a list of references to a few objects rather
// than one new object per item.
class WholeNumberFloats {
public:
    explicit WholeNumberFloats(std::size_t n) : floats_(n, nullptr) {}
    ~WholeNumberFloats();
    WholeNumberFloats(const WholeNumberFloats&) = delete;
    WholeNumberFloats& operator=(const WholeNumberFloats&) = delete;

    // A new reference to a float of value v, or nullptr with an exception set.
    PyObject* get(std::uint32_t v) {
        if (v >= floats_.size()) return PyFloat_FromDouble(double(v));
        return shared(v);
    }
    PyObject* get(double v) {
        // The range test comes before the conversion, which it keeps defined;
        // -0.0 keeps its own object: it equals 0 but is not the same value.
        if (!(v >= 0.0 && v < double(floats_.size()))) return PyFloat_FromDouble(v);
        const std::size_t i = std::size_t(v);
        if (double(i) != v || (i == 0 && std::signbit(v))) return PyFloat_FromDouble(v);
        return shared(i);
    }

private:
    PyObject* shared(std::size_t i) {
        PyObject*& f = floats_[i];
        if (f == nullptr) {
            f = PyFloat_FromDouble(double(i));
            made_below_ = std::max(made_below_, i + 1);
        }
        return Py_XNewRef(f);
    }

    std::vector<PyObject*> floats_;
    std::size_t made_below_ = 0;  // the floats made all have smaller values
};

// Floats shared by value, whatever the value: one object per bit pattern
// seen. For results whose values repeat but are not whole numbers, such as
// the coordinates of a lattice's centres, one per column or row.
class RepeatedFloats {
public:
    RepeatedFloats() : slots_(kInitialSlots) {}
    ~RepeatedFloats();
    RepeatedFloats(const RepeatedFloats&) = delete;
    RepeatedFloats& operator=(const RepeatedFloats&) = delete;

    // A new reference to a float of value v, or nullptr with an exception set.
    PyObject* get(double v);

private:
    struct Slot {
        std::uint64_t bits = 0;
        PyObject* value = nullptr;
    };
    static constexpr std::size_t kInitialSlots = 64;
    // The slot holding bits, or the empty slot where they belong.
    std::size_t find(std::uint64_t bits) const;

    std::vector<Slot> slots_;  // open addressing, a power of two, at most half full
    std::size_t used_ = 0;
};

// A new list of the counts of a binning as floats, or nullptr with an
// exception set.
PyObject* count_list(std::span<const double> counts);
PyObject* count_list(const data::BinCounts& counts);

// A new list of (x, y, count) tuples, one per hexagon centre, or nullptr
// with an exception set.
PyObject* hex_cell_list(std::span<const data::HexCell> cells);

// A new list of (x, y) float tuples, or nullptr with an exception set.
PyObject* point_list(std::span<const data::GridPoint> points, WholeNumberFloats& floats);

// Raises ValueError or MemoryError with the refusal's message; returns nullptr.
PyObject* raise_refusal(const data::Refusal& refusal);

}  // namespace corvanth::py
