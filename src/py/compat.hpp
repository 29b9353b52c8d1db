// Differences between the CPython versions the module builds for.
#pragma once

#include <Python.h>

#ifndef Py_BEGIN_CRITICAL_SECTION
// Before 3.13 the global lock already serialises access to objects.
#define Py_BEGIN_CRITICAL_SECTION(op) {
#define Py_END_CRITICAL_SECTION() }
#endif
