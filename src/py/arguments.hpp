// Matched call arguments with conversion by parameter position. A conversion
// leaves its output untouched when the argument was omitted, so callers
// initialise outputs with the parameter's default.
#pragma once

#include <Python.h>

#include <optional>
#include <vector>

#include "convert.hpp"
#include "errors.hpp"
#include "signature.hpp"

namespace corvanth::py {

// Arguments matched to one signature, addressed by parameter position. Only a reference to the
// Signature is kept, so it must outlive this object; the signature<Doc>() of binding.hpp is a
// function-local static, which does.
class Arguments {
public:
    Arguments(const Signature& sig, Matched matched) : sig_(sig), matched_(std::move(matched)) {}

    bool given(std::size_t i) const { return matched_[i] != nullptr; }
    // An omitted argument also counts as None here, while given() tells the two apart.
    bool is_none(std::size_t i) const { return matched_[i] == nullptr || matched_[i] == Py_None; }
    PyObject* raw(std::size_t i) const { return matched_[i]; }
    const char* name(std::size_t i) const { return sig_.params[i].c_str(); }

    // Converts argument i with `convert`, naming the parameter in a TypeError.
    template <typename T, typename Convert>
    bool get(std::size_t i, T& out, Convert convert) {
        // Omitted: success, with out left holding the caller's default.
        if (matched_[i] == nullptr) return true;
        if (convert(matched_[i], out)) return true;
        // convert has already set the exception; the parameter's name is added only on this
        // failure path.
        name_argument_in_error(name(i));
        return false;
    }

    // None (or omitted) gives nullopt.
    template <typename T, typename Convert>
    bool get_optional(std::size_t i, std::optional<T>& out, Convert convert) {
        if (is_none(i)) {
            // An explicit None clears out, but an omitted argument leaves whatever default the
            // caller put there, which need not be nullopt.
            if (given(i)) out.reset();
            return true;
        }
        // Converting into a local keeps out unchanged when the conversion fails.
        T value{};
        if (!get(i, value, convert)) return false;
        out = std::move(value);
        return true;
    }

    template <typename T, typename Convert>
    bool get_list(std::size_t i, std::vector<T>& out, Convert convert) {
        // to_list applies convert to each item; scenes_to_gif, for one, passes to_scene_ref to get
        // a list of SceneRef.
        return get(i, out, [&](PyObject* obj, std::vector<T>& v) { return to_list(obj, v, convert); });
    }

    bool f64(std::size_t i, double& out) { return get(i, out, to_double); }
    bool f32(std::size_t i, float& out) { return get(i, out, to_float32); }
    bool u32(std::size_t i, std::uint32_t& out) { return get(i, out, to_u32); }
    bool u16(std::size_t i, std::uint16_t& out) { return get(i, out, to_u16); }
    bool boolean(std::size_t i, bool& out) { return get(i, out, to_bool); }
    bool string(std::size_t i, std::string& out) { return get(i, out, to_string); }
    bool color(std::size_t i, Color& out) { return get(i, out, to_color); }
    bool rgb(std::size_t i, std::array<std::uint8_t, 3>& out) { return get(i, out, to_rgb); }
    bool bytes(std::size_t i, Bytes& out) { return get(i, out, to_bytes); }
    bool f64_data(std::size_t i, std::vector<double>& out) { return get(i, out, to_f64_data); }
    bool f64_view(std::size_t i, F64View& out) {
        // load may keep the argument's buffer held instead of copying it, so the view's values
        // stay valid only while out lives and is not loaded again.
        return get(i, out, [](PyObject* obj, F64View& view) { return view.load(obj); });
    }

private:
    const Signature& sig_;
    Matched matched_;
};

}  // namespace corvanth::py
