// Two engines behind one call: oneTBB normally, and plain std::threads in the
// ThreadSanitizer build, because Debian's TBB is not instrumented and would
// drown real reports in false ones.
#include "parallel.hpp"

#include <unistd.h>

#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#ifndef CORVANTH_PLAIN_THREADS
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>
#endif

namespace corvanth::parallel {

namespace {

// The pid of the process that first used the pool. A child forked after that
// inherits none of the pool's threads, so it must not wait on them.
std::atomic<pid_t> pool_owner{0};

bool in_forked_child() {
    pid_t expected = 0;
    const pid_t self = getpid();
    if (pool_owner.compare_exchange_strong(expected, self)) return false;
    return expected != self;
}

// The cancellation flag of the work this thread runs. Initial-exec: kept in
// the thread's static TLS block rather than one glibc allocates on first use
// in a loaded module and frees at thread exit, which ThreadSanitizer cannot
// follow across the short-lived threads of its build's pool.
[[gnu::tls_model("initial-exec")]] thread_local const std::atomic<bool>* current_cancel =
    nullptr;

bool is_set(const std::atomic<bool>* flag) {
    return flag != nullptr && flag->load(std::memory_order_relaxed);
}

// Task i under the caller's cancellation flag, skipped once it is set.
class Launch {
public:
    explicit Launch(const std::function<void(std::size_t)>& task)
        : task_(task), flag_(current_cancel) {}
    void operator()(std::size_t i) const {
        if (is_set(flag_)) return;
        CancelScope scope(flag_);
        task_(i);
    }
    // After every task: a set flag means some were skipped or cut short.
    void finish() const {
        if (is_set(flag_)) throw Cancelled();
    }

private:
    const std::function<void(std::size_t)>& task_;
    const std::atomic<bool>* flag_;
};

void run_serially(std::size_t count, const Launch& launch) {
    for (std::size_t i = 0; i < count; ++i) launch(i);
    launch.finish();
}

// Keeps the first exception any task throws; the rest still run.
class FirstError {
public:
    void capture() {
        std::lock_guard lock(mutex_);
        if (!error_) error_ = std::current_exception();
    }
    void rethrow() {
        if (error_) std::rethrow_exception(error_);
    }

private:
    std::mutex mutex_;
    std::exception_ptr error_;
};

}  // namespace

CancelScope::CancelScope(const std::atomic<bool>* flag) noexcept : previous_(current_cancel) {
    current_cancel = flag;
}

CancelScope::~CancelScope() { current_cancel = previous_; }

bool cancel_requested() noexcept { return is_set(current_cancel); }

#ifdef CORVANTH_PLAIN_THREADS

namespace {

std::size_t hardware_threads() {
    unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : n;
}

}  // namespace

std::size_t worker_count() { return hardware_threads(); }

void for_each_index(std::size_t count, const std::function<void(std::size_t)>& task) {
    if (count == 0) return;
    const Launch launch(task);
    if (count == 1 || in_forked_child()) return run_serially(count, launch);
    std::atomic<std::size_t> next{0};
    FirstError first_error;
    auto worker = [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < count;) {
            try {
                launch(i);
            } catch (...) {
                first_error.capture();
            }
        }
    };
    const std::size_t helpers = std::min(count, hardware_threads()) - 1;
    std::vector<std::thread> threads;
    threads.reserve(helpers);
    for (std::size_t t = 0; t < helpers; ++t) threads.emplace_back(worker);
    worker();
    for (auto& thread : threads) thread.join();
    first_error.rethrow();
    launch.finish();
}

#else

std::size_t worker_count() {
    return static_cast<std::size_t>(tbb::this_task_arena::max_concurrency());
}

void for_each_index(std::size_t count, const std::function<void(std::size_t)>& task) {
    if (count == 0) return;
    const Launch launch(task);
    if (count == 1 || in_forked_child()) return run_serially(count, launch);
    FirstError first_error;
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, count, 1),
                      [&](const tbb::blocked_range<std::size_t>& range) {
                          for (std::size_t i = range.begin(); i != range.end(); ++i) {
                              try {
                                  launch(i);
                              } catch (...) {
                                  first_error.capture();
                              }
                          }
                      });
    first_error.rethrow();
    launch.finish();
}

#endif

}  // namespace corvanth::parallel
