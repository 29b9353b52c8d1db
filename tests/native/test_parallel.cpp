// The worker pool: every index once, nesting, error propagation, forks.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <stdexcept>
#include <vector>

#include "parallel.hpp"

using corvanth::parallel::for_each_index;

TEST(Parallel, RunsEveryIndexExactlyOnce) {
    // The size constructor builds the atomics in place, since they cannot be copied or moved. Each
    // slot must be hit exactly once, so both skipped and repeated indices fail.
    std::vector<std::atomic<int>> hits(1000);
    for_each_index(hits.size(), [&](std::size_t i) { hits[i]++; });
    for (auto& h : hits) EXPECT_EQ(h.load(), 1);
}

TEST(Parallel, NestedCallsComplete) {
    std::atomic<int> total{0};
    // Each of the 8 outer tasks starts its own 16-task call from inside the pool. The outer call
    // must still return with all 128 inner tasks done.
    for_each_index(8, [&](std::size_t) { for_each_index(16, [&](std::size_t) { total++; }); });
    EXPECT_EQ(total.load(), 8 * 16);
}

TEST(Parallel, FirstErrorIsRethrownAfterTheOthersRun) {
    std::atomic<int> ran{0};
    // Only index 7 throws, yet the exception reaches the caller only after all 50 tasks have run.
    EXPECT_THROW(for_each_index(50,
                                [&](std::size_t i) {
                                    ran++;
                                    if (i == 7) throw std::runtime_error("task failed");
                                }),
                 std::runtime_error);
    EXPECT_EQ(ran.load(), 50);
}

TEST(Parallel, ZeroTasksIsANoOp) {
    bool called = false;
    // A count of zero must return without ever calling the function.
    for_each_index(0, [&](std::size_t) { called = true; });
    EXPECT_FALSE(called);
}

TEST(Parallel, ForkedChildRunsTasksWithoutHanging) {
    // Start the pool in this process first, then fork.
    std::atomic<int> warm{0};
    for_each_index(64, [&](std::size_t) { warm++; });
    // The child inherits the pool's state from the parent but none of its threads.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        std::atomic<int> count{0};
        for_each_index(100, [&](std::size_t) { count++; });
        // _exit skips gtest's handlers and destructors in the child, and reports success only if
        // all 100 tasks ran.
        _exit(count.load() == 100 ? 0 : 1);
    }
    int status = 0;
    // A hang would leave the child waiting on workers it does not have;
    // poll with a deadline instead of waiting forever.
    for (int tries = 0; tries < 200; ++tries) {
        if (waitpid(child, &status, WNOHANG) == child) break;
        usleep(50 * 1000);
        // On the last try the child is killed and reaped before the failure is reported.
        if (tries == 199) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            FAIL() << "forked child hung";
        }
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

using corvanth::parallel::CancelScope;
using corvanth::parallel::Cancelled;
using corvanth::parallel::cancel_requested;

// Cancelled is thrown before any task starts, even for a single task.
TEST(ParallelCancel, ASetFlagRunsNothingAndThrows) {
    std::atomic<bool> flag{true};
    CancelScope scope(&flag);
    std::atomic<int> ran{0};
    EXPECT_THROW(for_each_index(100, [&](std::size_t) { ran++; }), Cancelled);
    EXPECT_THROW(for_each_index(1, [&](std::size_t) { ran++; }), Cancelled);
    EXPECT_EQ(ran.load(), 0);
}

TEST(ParallelCancel, TasksAfterTheFlagIsSetAreSkipped) {
    std::atomic<bool> flag{false};
    CancelScope scope(&flag);
    std::atomic<int> ran{0};
    // Serial order is not promised, but with 100000 tasks and the flag set
    // by the first few, most never start.
    EXPECT_THROW(for_each_index(100000,
                                [&](std::size_t) {
                                    // Only the one task that raises the count to 4 sets the flag;
                                    // later tasks are meant to be skipped.
                                    if (++ran == 4) flag = true;
                                }),
                 Cancelled);
    EXPECT_LT(ran.load(), 100000);
}

TEST(ParallelCancel, NestedTasksOnWorkersSeeTheCallersFlag) {
    std::atomic<bool> flag{false};
    std::atomic<int> seen{0}, nested{0};
    {
        CancelScope scope(&flag);
        // Inner calls run on pool workers, yet each task there reads the scope that the calling
        // thread installed.
        for_each_index(8, [&](std::size_t) {
            for_each_index(16, [&](std::size_t) {
                nested++;
                if (!cancel_requested()) seen++;
            });
        });
        EXPECT_EQ(seen.load(), 8 * 16);
        flag = true;
        EXPECT_TRUE(cancel_requested());
        // With the flag set, the outer call throws before any task starts, so nested stays at 128.
        EXPECT_THROW(for_each_index(8,
                                    [&](std::size_t) {
                                        // Only reached if the skip failed.
                                        for_each_index(4, [&](std::size_t) { nested++; });
                                    }),
                     Cancelled);
    }
    // The count is still 8 × 16 = 128, which proves no task of the cancelled call ran.
    EXPECT_EQ(nested.load(), 8 * 16);
    // The scope is gone: the thread is not cancelled any more.
    EXPECT_FALSE(cancel_requested());
    std::atomic<int> after{0};
    for_each_index(10, [&](std::size_t) { after++; });
    EXPECT_EQ(after.load(), 10);
}

TEST(ParallelCancel, CancellingFromInsideANestedTaskStopsTheOuterCall) {
    std::atomic<bool> flag{false};
    CancelScope scope(&flag);
    EXPECT_THROW(for_each_index(64,
                                [&](std::size_t i) {
                                    // Only outer index 0 sets the flag. throw_if_cancelled then
                                    // raises Cancelled inside inner tasks, and the error must
                                    // propagate out of both levels.
                                    for_each_index(4, [&](std::size_t) {
                                        if (i == 0) flag = true;
                                        corvanth::parallel::throw_if_cancelled();
                                    });
                                }),
                 Cancelled);
}
