/*
 * Turns a docstring's signature line into parameter names with default flags, then matches a
 * call's arguments to them. Positional arguments fill the first slots, keywords fill slots by
 * name, and a final pass checks that every parameter without a default got a value. Every
 * call-shape error raises TypeError with CPython's wording and returns false. Two match_arguments
 * entry points share these helpers: vectorcall, where keyword values follow the positional ones in
 * args, and tuple plus dict, for type constructors.
 */
#include "signature.hpp"

#include <cstring>
#include <string_view>

namespace corvanth::py {

namespace {

// Strips only space characters, which is all the signature text uses around names.
std::string_view trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

}  // namespace

// The name is everything before '('. Example: "f($self, a, c=(0, 0))" gives params a and c, with
// has_default false and true; the comma inside (0, 0) does not split because depth is 1 there.
Signature Signature::parse(const char* doc) {
    Signature sig;
    std::string_view text(doc);
    const auto open = text.find('(');
    sig.name = std::string(text.substr(0, open));
    // Split the parameter list at top-level commas: defaults may be tuples.
    int depth = 0;
    std::size_t start = open + 1;
    for (std::size_t i = open + 1; i < text.size(); ++i) {
        const char ch = text[i];
        // end_of_list is decided before depth changes, so a ')' that closes a nested default tuple
        // lowers depth instead of ending the list.
        const bool end_of_list = ch == ')' && depth == 0;
        if (ch == '(') ++depth;
        if (ch == ')' && depth > 0) --depth;
        if ((ch == ',' && depth == 0) || end_of_list) {
            std::string_view item = trim(text.substr(start, i - start));
            start = i + 1;
            // An empty item, as in "f()" or "f($self)", and $self itself add no parameter.
            if (!item.empty() && item != "$self") {
                const auto eq = item.find('=');
                // Only the name is kept. A default's value is never parsed, only whether one
                // exists.
                sig.params.emplace_back(trim(item.substr(0, eq)));
                sig.has_default.push_back(eq != std::string_view::npos);
            }
            if (end_of_list) break;
        }
    }
    return sig;
}

namespace {

// An exact byte comparison of the UTF-8 name against each parameter. A key that cannot be encoded
// has its error cleared and counts as not found, so the caller reports an unexpected keyword.
Py_ssize_t param_index(const Signature& sig, PyObject* key) {
    Py_ssize_t len = 0;
    const char* name = PyUnicode_AsUTF8AndSize(key, &len);
    if (name == nullptr) {
        PyErr_Clear();
        return -1;
    }
    for (std::size_t i = 0; i < sig.params.size(); ++i) {
        if (sig.params[i].size() == std::size_t(len) &&
            std::memcmp(sig.params[i].data(), name, std::size_t(len)) == 0)
            return Py_ssize_t(i);
    }
    return -1;
}

// given counts keywords too. Example: three parameters called with four positional and one keyword
// argument gives "takes at most 3 arguments (5 given)". It always returns false so callers can
// return it directly.
bool too_many_positional(const Signature& sig, Py_ssize_t given) {
    const std::size_t most = sig.params.size();
    if (most == 0) {
        PyErr_Format(PyExc_TypeError, "%s() takes no arguments (%zd given)", sig.name.c_str(),
                     given);
    } else {
        PyErr_Format(PyExc_TypeError, "%s() takes at most %zu argument%s (%zd given)",
                     sig.name.c_str(), most, most == 1 ? "" : "s", given);
    }
    return false;
}

bool place_keyword(const Signature& sig, PyObject* key, PyObject* value, Matched& out) {
    if (!PyUnicode_Check(key)) {
        PyErr_SetString(PyExc_TypeError, "keywords must be strings");
        return false;
    }
    const Py_ssize_t i = param_index(sig, key);
    if (i < 0) {
        PyErr_Format(PyExc_TypeError, "%s() got an unexpected keyword argument '%U'",
                     sig.name.c_str(), key);
        return false;
    }
    // A filled slot means the name was already given, either positionally or as an earlier
    // keyword.
    if (out[i] != nullptr) {
        PyErr_Format(PyExc_TypeError, "%s() got multiple values for argument '%s'",
                     sig.name.c_str(), sig.params[i].c_str());
        return false;
    }
    out[i] = value;
    return true;
}

bool check_required(const Signature& sig, const Matched& out) {
    for (std::size_t i = 0; i < sig.params.size(); ++i) {
        // Only the first missing parameter is reported, with its 1-based position.
        if (out[i] == nullptr && !sig.has_default[i]) {
            PyErr_Format(PyExc_TypeError, "%s() missing required argument '%s' (pos %zu)",
                         sig.name.c_str(), sig.params[i].c_str(), i + 1);
            return false;
        }
    }
    return true;
}

}  // namespace

bool match_arguments(const Signature& sig, PyObject* const* args, Py_ssize_t nargs,
                     PyObject* kwnames, Matched& out) {
    // out is reset on every call, so slots left from a previous match never count as given.
    out.assign(sig.params.size(), nullptr);
    if (std::size_t(nargs) > sig.params.size()) {
        const Py_ssize_t nkw = kwnames ? PyTuple_GET_SIZE(kwnames) : 0;
        return too_many_positional(sig, nargs + nkw);
    }
    for (Py_ssize_t i = 0; i < nargs; ++i) out[i] = args[i];
    if (kwnames != nullptr) {
        const Py_ssize_t nkw = PyTuple_GET_SIZE(kwnames);
        for (Py_ssize_t k = 0; k < nkw; ++k) {
            // In vectorcall form the k-th keyword's value sits right after the positional
            // arguments, at args[nargs + k].
            if (!place_keyword(sig, PyTuple_GET_ITEM(kwnames, k), args[nargs + k], out))
                return false;
        }
    }
    return check_required(sig, out);
}

bool match_arguments(const Signature& sig, PyObject* args, PyObject* kwargs, Matched& out) {
    out.assign(sig.params.size(), nullptr);
    const Py_ssize_t nargs = args ? PyTuple_GET_SIZE(args) : 0;
    if (std::size_t(nargs) > sig.params.size()) {
        const Py_ssize_t nkw = kwargs ? PyDict_Size(kwargs) : 0;
        return too_many_positional(sig, nargs + nkw);
    }
    // The references are borrowed from the tuple and stay valid only while the caller holds args.
    for (Py_ssize_t i = 0; i < nargs; ++i) out[i] = PyTuple_GET_ITEM(args, i);
    if (kwargs != nullptr) {
        // The keyword dict is private to this call, so iterating it is safe.
        PyObject *key, *value;
        Py_ssize_t pos = 0;
        // Keywords are placed in dict order, so with several faulty keywords the first one in that
        // order is reported.
        while (PyDict_Next(kwargs, &pos, &key, &value)) {
            if (!place_keyword(sig, key, value, out)) return false;
        }
    }
    return check_required(sig, out);
}

}  // namespace corvanth::py
