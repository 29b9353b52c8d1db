// Call signatures read from a function's text signature, and matching of
// positional and keyword arguments to parameters with CPython's wording for
// call-shape errors.
#pragma once

#include <Python.h>

#include <string>
#include <vector>

namespace corvanth::py {

struct Signature {
    std::string name;
    std::vector<std::string> params;  // without $self
    std::vector<bool> has_default;

    // Reads "name($self, a, b=1.0, c=(0, 0))\n--\n\n..." (the docstring form).
    static Signature parse(const char* doc);
};

// Borrowed references to the matched arguments; nullptr where omitted.
using Matched = std::vector<PyObject*>;

// Vectorcall form. On a call-shape error raises TypeError and returns false.
bool match_arguments(const Signature& sig, PyObject* const* args, Py_ssize_t nargs,
                     PyObject* kwnames, Matched& out);

// tuple + dict form (type constructors).
bool match_arguments(const Signature& sig, PyObject* args, PyObject* kwargs, Matched& out);

}  // namespace corvanth::py
