// The process-wide data-parallel worker pool: independent tasks over an
// index range, nested freely, one worker per available processor; and the
// cooperative cancellation that long work polls.
#pragma once

#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>

namespace corvanth::parallel {

// Runs task(i) for every i in [0, count) and returns when all are done.
// Tasks may run on any thread and may call for_each_index themselves. The
// first exception a task throws is rethrown here after the others finish.
// In a process forked after the pool started, tasks run serially.
//
// Tasks inherit the calling thread's cancellation flag (see CancelScope).
// Once it is set, tasks not yet started are skipped and the call throws
// Cancelled instead of returning.
void for_each_index(std::size_t count, const std::function<void(std::size_t)>& task);

// How many tasks can run at once.
std::size_t worker_count();

// What cancelled work throws: the caller that set the flag catches it.
struct Cancelled : std::exception {
    const char* what() const noexcept override { return "work cancelled"; }
};

// Makes `flag` the cancellation flag of this thread while it lives (and of
// every task for_each_index starts from here, on whatever thread); the
// previous flag comes back afterwards. nullptr means "cannot be cancelled".
class CancelScope {
public:
    explicit CancelScope(const std::atomic<bool>* flag) noexcept;
    ~CancelScope();
    CancelScope(const CancelScope&) = delete;
    CancelScope& operator=(const CancelScope&) = delete;

private:
    const std::atomic<bool>* previous_;
};

// Whether this thread's work has been asked to stop.
bool cancel_requested() noexcept;

// Throws Cancelled when cancel_requested(): the polling point of long loops.
inline void throw_if_cancelled() {
    if (cancel_requested()) throw Cancelled();
}

}  // namespace corvanth::parallel
