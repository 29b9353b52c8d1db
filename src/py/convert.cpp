#include "convert.hpp"

#include "compat.hpp"
#include "huge_pages.hpp"

#include <cstring>
#include <limits>

namespace corvanth::py {

namespace {

const char* type_name(PyObject* obj) { return Py_TYPE(obj)->tp_name; }

bool refuse_str() {
    PyErr_SetString(PyExc_TypeError, "a str is not taken as a sequence");
    return false;
}

// The index protocol, limited to [0, max]. Negatives keep the interpreter's
// own OverflowError; values above the width get the fixed message.
bool to_unsigned(PyObject* obj, unsigned long long max, unsigned long long& out) {
    PyObject* index = PyNumber_Index(obj);
    if (index == nullptr) return false;
    int overflow = 0;
    const long long value = PyLong_AsLongLongAndOverflow(index, &overflow);
    if (value == -1 && PyErr_Occurred()) {
        Py_DECREF(index);
        return false;
    }
    if (overflow < 0 || (overflow == 0 && value < 0)) {
        // Let the interpreter word the negative case.
        PyLong_AsUnsignedLongLong(index);
        Py_DECREF(index);
        if (!PyErr_Occurred())
            PyErr_SetString(PyExc_OverflowError, "can't convert negative int to unsigned");
        return false;
    }
    Py_DECREF(index);
    if (overflow > 0 || static_cast<unsigned long long>(value) > max) {
        PyErr_SetString(PyExc_OverflowError, "out of range integral type conversion attempted");
        return false;
    }
    out = static_cast<unsigned long long>(value);
    return true;
}

bool is_numpy_bool(PyObject* obj) {
    const char* name = type_name(obj);
    return std::strcmp(name, "numpy.bool") == 0 || std::strcmp(name, "numpy.bool_") == 0;
}

// Step 1 of F64Data: a 1-D, C-contiguous, 8-byte-aligned buffer of native doubles.
bool is_native_double_format(const char* format) {
    if (format == nullptr) return true;  // no format means unsigned bytes: rejected below by itemsize
    if (std::strcmp(format, "d") == 0 || std::strcmp(format, "@d") == 0 ||
        std::strcmp(format, "=d") == 0)
        return true;
#if PY_LITTLE_ENDIAN
    return std::strcmp(format, "<d") == 0;
#else
    return std::strcmp(format, ">d") == 0 || std::strcmp(format, "!d") == 0;
#endif
}

// Holds obj's buffer in `view` when it is one to_f64_data copies in one
// step; false (and nothing held, no exception) otherwise.
bool get_double_buffer(PyObject* obj, Py_buffer& view) {
    if (!PyObject_CheckBuffer(obj)) return false;
    if (PyObject_GetBuffer(obj, &view, PyBUF_RECORDS_RO) != 0) {
        PyErr_Clear();
        return false;
    }
    const bool usable =
        view.ndim == 1 && view.itemsize == 8 && view.format != nullptr &&
        is_native_double_format(view.format) &&
        (view.strides == nullptr || view.strides[0] == 8 || view.shape[0] <= 1) &&
        reinterpret_cast<std::uintptr_t>(view.buf) % 8 == 0;
    if (!usable) PyBuffer_Release(&view);
    return usable;
}

bool copy_double_buffer(PyObject* obj, std::vector<double>& out) {
    Py_buffer view;
    if (!get_double_buffer(obj, view)) return false;
    {
        // One allocation and one copy (resize() would zero-fill first), into
        // pages that fault in 2 MiB at a time.
        const auto* start = static_cast<const double*>(view.buf);
        const std::size_t n = std::size_t(view.len) / 8;
        out.clear();
        out.reserve(n);
        advise_huge_pages(out.data(), n * sizeof(double));
        out.assign(start, start + n);
    }
    PyBuffer_Release(&view);
    return true;
}

// A 1-D contiguous buffer of unsigned bytes, copied in one step: the same
// values the item-by-item reading would give.
bool copy_byte_buffer(PyObject* obj, Bytes& out) {
    if (!PyObject_CheckBuffer(obj)) return false;
    Py_buffer view;
    if (PyObject_GetBuffer(obj, &view, PyBUF_RECORDS_RO) != 0) {
        PyErr_Clear();
        return false;
    }
    const bool usable = view.ndim == 1 && view.itemsize == 1 &&
                        (view.format == nullptr || std::strcmp(view.format, "B") == 0) &&
                        (view.strides == nullptr || view.strides[0] == 1);
    if (usable) {
        const auto* start = static_cast<const std::uint8_t*>(view.buf);
        out.assign(start, start + view.len);
    }
    PyBuffer_Release(&view);
    return usable;
}

}  // namespace

bool to_double(PyObject* obj, double& out) {
    if (PyFloat_CheckExact(obj)) {
        out = PyFloat_AS_DOUBLE(obj);
        return true;
    }
    const double value = PyFloat_AsDouble(obj);
    if (value == -1.0 && PyErr_Occurred()) return false;
    out = value;
    return true;
}

bool to_float32(PyObject* obj, float& out) {
    double value;
    if (!to_double(obj, value)) return false;
    out = static_cast<float>(value);
    return true;
}

bool to_u32(PyObject* obj, std::uint32_t& out) {
    unsigned long long value;
    if (!to_unsigned(obj, std::numeric_limits<std::uint32_t>::max(), value)) return false;
    out = static_cast<std::uint32_t>(value);
    return true;
}

bool to_u16(PyObject* obj, std::uint16_t& out) {
    unsigned long long value;
    if (!to_unsigned(obj, std::numeric_limits<std::uint16_t>::max(), value)) return false;
    out = static_cast<std::uint16_t>(value);
    return true;
}

bool to_u8(PyObject* obj, std::uint8_t& out) {
    unsigned long long value;
    if (!to_unsigned(obj, 255, value)) return false;
    out = static_cast<std::uint8_t>(value);
    return true;
}

bool to_bool(PyObject* obj, bool& out) {
    if (PyBool_Check(obj) || is_numpy_bool(obj)) {
        const int truth = PyObject_IsTrue(obj);
        if (truth < 0) return false;
        out = truth != 0;
        return true;
    }
    PyErr_Format(PyExc_TypeError, "expected bool, got %s", type_name(obj));
    return false;
}

bool to_string(PyObject* obj, std::string& out) {
    if (!PyUnicode_Check(obj)) {
        PyErr_Format(PyExc_TypeError, "expected str, got %s", type_name(obj));
        return false;
    }
    Py_ssize_t len = 0;
    const char* utf8 = PyUnicode_AsUTF8AndSize(obj, &len);
    if (utf8 == nullptr) return false;
    out.assign(utf8, std::size_t(len));
    return true;
}

bool check_tuple(PyObject* obj, Py_ssize_t expected) {
    if (!PyTuple_Check(obj)) {
        PyErr_Format(PyExc_TypeError, "expected tuple, got %s", type_name(obj));
        return false;
    }
    const Py_ssize_t actual = PyTuple_GET_SIZE(obj);
    if (actual != expected) {
        PyErr_Format(PyExc_TypeError, "expected tuple of length %zd, but got tuple of length %zd",
                     expected, actual);
        return false;
    }
    return true;
}

bool to_color(PyObject* obj, Color& out) {
    if (!check_tuple(obj, 4)) return false;
    std::uint8_t c[4];
    for (int i = 0; i < 4; ++i)
        if (!to_u8(PyTuple_GET_ITEM(obj, i), c[i])) return false;
    out = Color{c[0], c[1], c[2], c[3]};
    return true;
}

bool to_rgb(PyObject* obj, std::array<std::uint8_t, 3>& out) {
    if (!check_tuple(obj, 3)) return false;
    for (int i = 0; i < 3; ++i)
        if (!to_u8(PyTuple_GET_ITEM(obj, i), out[i])) return false;
    return true;
}

bool to_point(PyObject* obj, Point& out) {
    if (!check_tuple(obj, 2)) return false;
    return to_double(PyTuple_GET_ITEM(obj, 0), out.x) &&
           to_double(PyTuple_GET_ITEM(obj, 1), out.y);
}

bool for_each_item(PyObject* seq, bool (*item)(PyObject*, void*), void* context) {
    if (PyUnicode_Check(seq)) return refuse_str();
    if (!PySequence_Check(seq)) {
        PyErr_Format(PyExc_TypeError, "'%s' object is not a sequence", type_name(seq));
        return false;
    }
    PyObject* fast = PySequence_Fast(seq, "expected a sequence");
    if (fast == nullptr) return false;
    bool ok = true;
    // A list may be resized by another thread while we read it; the
    // critical section (a no-op with the global lock) keeps it still.
    Py_BEGIN_CRITICAL_SECTION(fast);
    // Size and item are read afresh each time: a conversion may run Python
    // code that changes the list.
    for (Py_ssize_t i = 0; ok && i < PySequence_Fast_GET_SIZE(fast); ++i) {
        PyObject* element = PySequence_Fast_GET_ITEM(fast, i);
        Py_INCREF(element);  // conversion may run Python code that drops the list's reference
        ok = item(element, context);
        Py_DECREF(element);
    }
    Py_END_CRITICAL_SECTION();
    Py_DECREF(fast);
    return ok;
}

bool to_bytes(PyObject* obj, Bytes& out) {
    if (PyBytes_Check(obj)) {
        const auto* start = reinterpret_cast<const std::uint8_t*>(PyBytes_AS_STRING(obj));
        out.assign(start, start + PyBytes_GET_SIZE(obj));
        return true;
    }
    if (PyUnicode_Check(obj)) return refuse_str();
    if (copy_byte_buffer(obj, out)) return true;  // bytearray, memoryview of bytes, uint8 arrays
    return to_list(obj, out, to_u8);
}

bool to_f64_data(PyObject* obj, std::vector<double>& out) {
    if (copy_double_buffer(obj, out)) return true;
    return to_list(obj, out, to_double);
}

F64View::~F64View() {
    if (held_) PyBuffer_Release(&view_);
}

bool F64View::load(PyObject* obj) {
    if (held_) {
        PyBuffer_Release(&view_);
        held_ = false;
    }
    if (get_double_buffer(obj, view_)) {
        held_ = true;
        values_ = {static_cast<const double*>(view_.buf), std::size_t(view_.len) / 8};
        return true;
    }
    if (!to_list(obj, converted_, to_double)) return false;
    values_ = converted_;
    return true;
}

}  // namespace corvanth::py
