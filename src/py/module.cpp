// The module entry point: multi-phase initialisation whose exec step adds the
// classes and functions. Import does no other work.
#include <Python.h>

#include <vector>

#include "errors.hpp"
#include "registry.hpp"
#include "scene_object.hpp"

namespace corvanth::py {

namespace {

// The exec step runs inside guarded, so a C++ exception becomes a Python exception; it returns -1
// with that exception set, or 0 on success, as the exec slot requires.
int module_exec(PyObject* module) {
    PyObject* result = guarded([&]() -> PyObject* {
        PyObject* internal = internal_error_type();
        if (internal == nullptr || PyModule_AddObjectRef(module, "InternalError", internal) < 0)
            return nullptr;
        PyTypeObject* scene = scene_type();
        if (scene == nullptr ||
            PyModule_AddObjectRef(module, "Scene", reinterpret_cast<PyObject*>(scene)) < 0)
            return nullptr;
        if (!add_layout_types(module)) return nullptr;
        // The table is static because the function objects made by PyModule_AddFunctions keep
        // pointing at its entries; the entry with a null name ends the table.
        static std::vector<PyMethodDef> functions = [] {
            auto table = module_functions();
            table.push_back({nullptr, nullptr, 0, nullptr});
            return table;
        }();
        if (PyModule_AddFunctions(module, functions.data()) < 0) return nullptr;
        // None only marks success, since guarded reserves nullptr for failure; the reference is
        // released after the check.
        Py_RETURN_NONE;
    });
    if (result == nullptr) return -1;
    Py_DECREF(result);
    return 0;
}

// On 3.13 and later, Py_mod_gil declares that the module can run without the GIL.
PyModuleDef_Slot module_slots[] = {
    {Py_mod_exec, reinterpret_cast<void*>(module_exec)},
#if PY_VERSION_HEX >= 0x030D0000
    {Py_mod_gil, Py_MOD_GIL_NOT_USED},
#endif
    {0, nullptr},
};

PyModuleDef module_def = {
    PyModuleDef_HEAD_INIT,
    "_corvanth_core",
    "",
    0,
    nullptr,
    module_slots,
    nullptr,
    nullptr,
    nullptr,
};

}  // namespace

}  // namespace corvanth::py

PyMODINIT_FUNC PyInit__corvanth_core(void) {
    return PyModuleDef_Init(&corvanth::py::module_def);
}
