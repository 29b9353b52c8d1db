// The process-wide data-parallel worker pool: independent tasks over an
// index range, nested freely, one worker per available processor.
#pragma once

#include <cstddef>
#include <functional>

namespace corvanth::parallel {

// Runs task(i) for every i in [0, count) and returns when all are done.
// Tasks may run on any thread and may call for_each_index themselves. The
// first exception a task throws is rethrown here after the others finish.
// In a process forked after the pool started, tasks run serially.
void for_each_index(std::size_t count, const std::function<void(std::size_t)>& task);

// How many tasks can run at once.
std::size_t worker_count();

}  // namespace corvanth::parallel
