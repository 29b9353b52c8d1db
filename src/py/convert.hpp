// Converters from Python objects to owned C++ values, one per argument kind.
// Each returns false with a Python exception set when the object does not
// convert; the caller adds the parameter name (see arguments.hpp).
#pragma once

#include <Python.h>

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "bytes.hpp"
#include "color.hpp"
#include "path.hpp"

namespace corvanth::py {

bool to_double(PyObject* obj, double& out);
bool to_float32(PyObject* obj, float& out);
bool to_u32(PyObject* obj, std::uint32_t& out);
bool to_u16(PyObject* obj, std::uint16_t& out);
bool to_u8(PyObject* obj, std::uint8_t& out);
bool to_bool(PyObject* obj, bool& out);  // True/False and numpy's bool scalar
bool to_string(PyObject* obj, std::string& out);
bool to_color(PyObject* obj, Color& out);  // (r, g, b, a) tuple of 0..255
bool to_rgb(PyObject* obj, std::array<std::uint8_t, 3>& out);
bool to_bytes(PyObject* obj, Bytes& out);
bool to_f64_data(PyObject* obj, std::vector<double>& out);
bool to_point(PyObject* obj, Point& out);  // (x, y) tuple of floats

// The values of a float64 argument, for a caller that reads each value only
// once: a buffer to_f64_data would copy in one step is read in place (and
// held while the view lives); anything else is converted into a vector.
class F64View {
public:
    F64View() = default;
    ~F64View();
    F64View(const F64View&) = delete;
    F64View& operator=(const F64View&) = delete;

    // false with a Python exception set when obj does not convert.
    bool load(PyObject* obj);
    std::span<const double> values() const { return values_; }

private:
    Py_buffer view_{};
    bool held_ = false;
    std::vector<double> converted_;
    std::span<const double> values_;
};

// A tuple of exactly N floats.
template <std::size_t N>
bool to_float_tuple(PyObject* obj, std::array<double, N>& out);

// Runs item(each element) over any sequence that is not a str; refuses a str
// and non-sequences with a TypeError. Safe against concurrent mutation of a
// list on interpreters without the global lock.
bool for_each_item(PyObject* seq, bool (*item)(PyObject*, void*), void* context);

template <typename T, typename Convert>
bool to_list(PyObject* obj, std::vector<T>& out, Convert convert) {
    out.clear();
    struct Context {
        std::vector<T>* out;
        Convert* convert;
    } context{&out, &convert};
    return for_each_item(
        obj,
        [](PyObject* item, void* raw) {
            auto* ctx = static_cast<Context*>(raw);
            T value{};
            if (!(*ctx->convert)(item, value)) return false;
            ctx->out->push_back(std::move(value));
            return true;
        },
        &context);
}

// TypeError "expected tuple of length N, but got tuple of length M" and friends.
bool check_tuple(PyObject* obj, Py_ssize_t expected);

template <std::size_t N>
bool to_float_tuple(PyObject* obj, std::array<double, N>& out) {
    if (!check_tuple(obj, Py_ssize_t(N))) return false;
    for (std::size_t i = 0; i < N; ++i)
        if (!to_double(PyTuple_GET_ITEM(obj, i), out[i])) return false;
    return true;
}

}  // namespace corvanth::py
