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

void run_serially(std::size_t count, const std::function<void(std::size_t)>& task) {
    for (std::size_t i = 0; i < count; ++i) task(i);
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
    if (count == 1 || in_forked_child()) return run_serially(count, task);
    std::atomic<std::size_t> next{0};
    FirstError first_error;
    auto worker = [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < count;) {
            try {
                task(i);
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
}

#else

std::size_t worker_count() {
    return static_cast<std::size_t>(tbb::this_task_arena::max_concurrency());
}

void for_each_index(std::size_t count, const std::function<void(std::size_t)>& task) {
    if (count == 0) return;
    if (count == 1 || in_forked_child()) return run_serially(count, task);
    FirstError first_error;
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, count, 1),
                      [&](const tbb::blocked_range<std::size_t>& range) {
                          for (std::size_t i = range.begin(); i != range.end(); ++i) {
                              try {
                                  task(i);
                              } catch (...) {
                                  first_error.capture();
                              }
                          }
                      });
    first_error.rethrow();
}

#endif

}  // namespace corvanth::parallel
