#include "errors.hpp"

#include <mutex>

namespace corvanth::py {

PyObject* internal_error_type() {
    // Created once per process while attached to the interpreter (module
    // import); the reference is kept for the life of the process.
    static PyObject* type = PyErr_NewExceptionWithDoc(
        "_corvanth_core.InternalError",
        "A broken internal invariant of _corvanth_core; never raised for bad input.",
        PyExc_BaseException, nullptr);
    return type;
}

void raise_internal(const char* message) {
    PyObject* type = internal_error_type();
    if (type == nullptr) return;  // creating it failed: that error is already set
    PyErr_SetString(type, message);
}

void name_argument_in_error(const char* name) {
    if (!PyErr_ExceptionMatches(PyExc_TypeError)) return;
#if PY_VERSION_HEX >= 0x030C0000
    PyObject* value = PyErr_GetRaisedException();
#else
    PyObject *type, *value, *traceback;
    PyErr_Fetch(&type, &value, &traceback);
    PyErr_NormalizeException(&type, &value, &traceback);
    Py_XDECREF(type);
    Py_XDECREF(traceback);
#endif
    PyObject* text = value ? PyObject_Str(value) : nullptr;
    Py_XDECREF(value);
    if (text == nullptr) {
        PyErr_Clear();
        PyErr_Format(PyExc_TypeError, "argument '%s': conversion failed", name);
    } else {
        PyErr_Format(PyExc_TypeError, "argument '%s': %U", name, text);
        Py_DECREF(text);
    }
}

}  // namespace corvanth::py
