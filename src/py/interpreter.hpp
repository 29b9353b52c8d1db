// Detaching from the interpreter around pure C++ work. While detached the
// work must touch no Python object: every input is an owned copy.
//
// On the thread that receives signals, work that may take long runs on a
// helper thread while this one waits, re-attaching every few tens of milliseconds to run
// the signal handlers: an exception from one (KeyboardInterrupt on Ctrl-C)
// cancels the work through the pool's cancellation flag, and the call
// raises it once the work has stopped.
#pragma once

#include <Python.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "errors.hpp"
#include "parallel.hpp"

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

// How long the waiting thread sleeps between looks at pending signals.
inline constexpr std::chrono::milliseconds kSignalPoll{20};

// CPython runs signal handlers only on the main thread of the process (the
// one whose thread id is the process id), so only that one waits and polls.
inline bool receives_signals() {
    return static_cast<pid_t>(syscall(SYS_gettid)) == getpid();
}

// Below this many items, work is quicker than handing it to a helper thread
// (tens to hundreds of microseconds on a busy machine) and short enough that
// a signal may wait for it: it runs on the calling thread.
inline constexpr std::uint64_t kInterruptibleItems = std::uint64_t(1) << 20;

// The product of sizes, saturating: an estimate of items for work that
// pairs every element of one input with every element of another.
inline std::uint64_t items_product(std::initializer_list<std::uint64_t> sizes) {
    std::uint64_t product = 1;
    for (std::uint64_t size : sizes) {
        if (size != 0 && product > UINT64_MAX / size) return UINT64_MAX;
        product *= size;
    }
    return product;
}

// Runs work() detached and re-attaches before returning or unwinding.
// `items` estimates the work's size in items such as values or grid cells.
template <typename Work>
auto without_interpreter(Work&& work, std::uint64_t items = kInterruptibleItems)
    -> decltype(work()) {
    using Value = decltype(work());
    if (items < kInterruptibleItems || !receives_signals()) {
        Detached detached;
        return std::forward<Work>(work)();
    }

    struct Shared {
        std::mutex mutex;
        std::condition_variable finished;
        bool done = false;
        std::atomic<bool> cancel{false};
        std::optional<Value> value;
        std::exception_ptr error;
    } shared;
    auto run = [&] {
        try {
            parallel::CancelScope scope(&shared.cancel);
            shared.value.emplace(std::forward<Work>(work)());
        } catch (...) {
            shared.error = std::current_exception();
        }
        std::lock_guard lock(shared.mutex);
        shared.done = true;
        shared.finished.notify_all();
    };

    std::optional<std::thread> helper;
    PyThreadState* state = PyEval_SaveThread();
    try {
        helper.emplace(run);
    } catch (...) {
        // No thread to spare: run here, uninterruptible.
        run();
    }
    bool interrupted = false;
    {
        std::unique_lock lock(shared.mutex);
        while (!shared.finished.wait_for(lock, kSignalPoll, [&] { return shared.done; })) {
            if (interrupted) continue;
            lock.unlock();
            PyEval_RestoreThread(state);
            // A handler's exception stays set while we wait for the work to stop.
            interrupted = PyErr_CheckSignals() != 0;
            state = PyEval_SaveThread();
            if (interrupted) shared.cancel = true;
            lock.lock();
        }
    }
    if (helper) helper->join();
    PyEval_RestoreThread(state);
    if (interrupted) throw Interrupted{};
    if (shared.error) std::rethrow_exception(shared.error);
    return std::move(*shared.value);
}

}  // namespace corvanth::py
