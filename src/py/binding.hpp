// The one shape of every entry point: match arguments, take the scene access
// (methods), run the body, release, with C++ failures turned into Python
// exceptions. Bodies convert their arguments through Arguments and return a
// new reference or nullptr with an exception set.
#pragma once

#include <Python.h>

#include "arguments.hpp"
#include "errors.hpp"
#include "scene_object.hpp"
#include "signature.hpp"

namespace corvanth::py {

using FastCall = PyObject* (*)(PyObject*, PyObject* const*, Py_ssize_t, PyObject*);

// Doc is the docstring, which begins with the text signature; the signature
// is read from it once.
template <const char* Doc>
const Signature& signature() {
    static const Signature sig = Signature::parse(Doc);
    return sig;
}

template <const char* Doc, Access Mode, PyObject* (*Body)(Arguments&, Scene&)>
PyObject* scene_method(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                       PyObject* kwnames) {
    return guarded([&]() -> PyObject* {
        const Signature& sig = signature<Doc>();
        Matched matched;
        if (!match_arguments(sig, args, nargs, kwnames, matched)) return nullptr;
        if (!is_scene(self)) {
            PyErr_Format(PyExc_TypeError, "%s() needs a Scene", sig.name.c_str());
            return nullptr;
        }
        SceneState& state = *reinterpret_cast<SceneObject*>(self)->state;
        SceneBorrow borrow;
        if (!borrow.acquire(state, Mode)) return nullptr;
        Arguments in(sig, std::move(matched));
        return Body(in, state.scene);
    });
}

template <const char* Doc, PyObject* (*Body)(Arguments&)>
PyObject* module_function(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return guarded([&]() -> PyObject* {
        const Signature& sig = signature<Doc>();
        Matched matched;
        if (!match_arguments(sig, args, nargs, kwnames, matched)) return nullptr;
        Arguments in(sig, std::move(matched));
        return Body(in);
    });
}

// A method table entry for a fast-call entry point.
inline PyMethodDef method_def(const char* name, FastCall call, const char* doc) {
    return {name, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)(void)>(call)),
            METH_FASTCALL | METH_KEYWORDS, doc};
}

}  // namespace corvanth::py
