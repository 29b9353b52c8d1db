// Turning C++ outcomes into Python exceptions. Nothing unwinds past the
// module boundary: every entry point runs its body through guarded().
#pragma once

#include <Python.h>

#include <exception>
#include <new>
#include <string>

#include "result.hpp"

namespace corvanth::py {

// The module's internal-failure class, derived directly from BaseException
// so that ordinary `except Exception` handlers do not swallow it.
PyObject* internal_error_type();

void raise_internal(const char* message);

inline PyObject* raise_value_error(const std::string& message) {
    PyErr_SetString(PyExc_ValueError, message.c_str());
    return nullptr;
}

// Prefixes a pending TypeError with "argument '{name}': "; other kinds pass.
void name_argument_in_error(const char* name);

// Thrown, attached, when a signal handler raised while detached work ran
// (see interpreter.hpp); the Python exception is already set.
struct Interrupted {};

template <typename Body>
PyObject* guarded(Body&& body) noexcept {
    try {
        return body();
    } catch (const Interrupted&) {
        return nullptr;
    } catch (const std::bad_alloc&) {
        return PyErr_NoMemory();
    } catch (const std::exception& e) {
        raise_internal(e.what());
    } catch (...) {
        raise_internal("unknown internal failure");
    }
    return nullptr;
}

}  // namespace corvanth::py
