// Detaching from the interpreter around pure C++ work. While detached the
// work must touch no Python object: every input is an owned copy.
#pragma once

#include <Python.h>

#include <utility>

namespace corvanth::py {

class Detached {
public:
    Detached() : state_(PyEval_SaveThread()) {}
    ~Detached() { PyEval_RestoreThread(state_); }
    Detached(const Detached&) = delete;
    Detached& operator=(const Detached&) = delete;

private:
    PyThreadState* state_;
};

// Runs work() detached and re-attaches before returning or unwinding.
template <typename Work>
auto without_interpreter(Work&& work) {
    Detached detached;
    return std::forward<Work>(work)();
}

}  // namespace corvanth::py
