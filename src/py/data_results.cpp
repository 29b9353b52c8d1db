#include "data_results.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace corvanth::py {

WholeNumberFloats::~WholeNumberFloats() {
    // Counts are mostly small: the table's tail is seldom used.
    for (std::size_t i = 0; i < made_below_; ++i) Py_XDECREF(floats_[i]);
}

RepeatedFloats::~RepeatedFloats() {
    for (const Slot& slot : slots_) Py_XDECREF(slot.value);
}

namespace {

// Spreads the bits of a double over the table (a 64-bit mix: neighbouring
// values differ mostly in their low mantissa bits).
std::size_t slot_hash(std::uint64_t bits) {
    bits ^= bits >> 33;
    bits *= 0xff51afd7ed558ccdULL;
    bits ^= bits >> 33;
    return std::size_t(bits);
}

}  // namespace

std::size_t RepeatedFloats::find(std::uint64_t bits) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = slot_hash(bits) & mask;
    while (slots_[at].value != nullptr && slots_[at].bits != bits) at = (at + 1) & mask;
    return at;
}

PyObject* RepeatedFloats::get(double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    std::size_t at = find(bits);
    if (slots_[at].value != nullptr) return Py_NewRef(slots_[at].value);
    PyObject* made = PyFloat_FromDouble(v);
    if (made == nullptr) return nullptr;
    if (2 * (used_ + 1) > slots_.size()) {
        std::vector<Slot> old(slots_.size() * 2);
        old.swap(slots_);
        for (const Slot& slot : old)
            if (slot.value != nullptr) slots_[find(slot.bits)] = slot;
        at = find(bits);
    }
    slots_[at] = Slot{bits, made};
    ++used_;
    return Py_NewRef(made);
}

namespace {

// Counts past this are few (each takes that many items) and seldom repeat.
constexpr std::size_t kSharedCounts = std::size_t(1) << 16;

}  // namespace

PyObject* count_list(std::span<const double> counts) {
    WholeNumberFloats floats(std::min(counts.size(), kSharedCounts));
    return build_list(counts.size(), [&](std::size_t i) { return floats.get(counts[i]); });
}

namespace {

// Gives `zero` the references to it that a list's items hold uncounted.
void add_references(PyObject* zero, Py_ssize_t references) {
    Py_SET_REFCNT(zero, Py_REFCNT(zero) + references);
}

// Most bins of a big grid are empty. Their items refer to one 0.0 whose
// references are counted here and added to it once at the end: increments
// of one object's count, one per item, would each wait on the last through
// memory. The float is this call's own, seen by no other thread yet.
PyObject* whole_count_list(std::span<const std::uint32_t> counts) {
    WholeNumberFloats floats(std::min(counts.size(), kSharedCounts));
    PyObject* zero = floats.get(std::uint32_t(0));
    if (zero == nullptr) return nullptr;
    PyObject* list = PyList_New(Py_ssize_t(counts.size()));
    if (list == nullptr) {
        Py_DECREF(zero);
        return nullptr;
    }
    PyObject** items = reinterpret_cast<PyListObject*>(list)->ob_item;
    Py_ssize_t zeros = 0;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        if (counts[i] == 0) {
            items[i] = zero;
            ++zeros;
            continue;
        }
        items[i] = floats.get(counts[i]);
        if (items[i] == nullptr) {
            add_references(zero, zeros);
            Py_DECREF(list);
            Py_DECREF(zero);
            return nullptr;
        }
    }
    add_references(zero, zeros);
    Py_DECREF(zero);
    return list;
}

}  // namespace

PyObject* count_list(const data::BinCounts& counts) {
    return counts.visit([](auto values) {
        if constexpr (std::is_same_v<typename decltype(values)::value_type, std::uint32_t>)
            return whole_count_list(values);
        else
            return count_list(values);
    });
}

PyObject* hex_cell_list(std::span<const data::HexCell> cells) {
    // A lattice's centres repeat their x along each column and their y
    // along each row.
    RepeatedFloats coordinates;
    WholeNumberFloats counts(std::min(cells.size(), kSharedCounts));
    return build_list(cells.size(), [&](std::size_t i) {
        return steal_into_tuple({coordinates.get(cells[i].x), coordinates.get(cells[i].y),
                                 counts.get(cells[i].count)});
    });
}

PyObject* point_list(std::span<const data::GridPoint> points, WholeNumberFloats& floats) {
    return build_list(points.size(), [&](std::size_t i) {
        return steal_into_tuple({floats.get(points[i].x), floats.get(points[i].y)});
    });
}

PyObject* raise_refusal(const data::Refusal& refusal) {
    PyObject* type = refusal.kind == data::RefusalKind::AllocationLimit ? PyExc_MemoryError
                                                                        : PyExc_ValueError;
    PyErr_SetString(type, refusal.message.c_str());
    return nullptr;
}

}  // namespace corvanth::py
