#include "bin_counting.hpp"

#include <atomic>

namespace corvanth::data {

namespace {

std::atomic<bool> baseline_only{false};

bool processor_has_avx2() noexcept {
#if defined(__x86_64__) && defined(__GNUC__)
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

}  // namespace

bool avx2_loops() noexcept {
    static const bool has_avx2 = processor_has_avx2();
    return has_avx2 && !baseline_only.load(std::memory_order_relaxed);
}

void use_baseline_loops(bool baseline) noexcept {
    baseline_only.store(baseline, std::memory_order_relaxed);
}

}  // namespace corvanth::data

namespace corvanth::data::detail {

std::size_t slice_count(std::size_t items, std::size_t bins) {
    // A slice's counters are 32-bit.
    constexpr std::size_t kMaxItemsPerSlice = std::size_t(1) << 31;
    // Fewer items than this do not pay for starting a task.
    constexpr std::size_t kMinItemsPerSlice = std::size_t(1) << 15;
    const std::size_t by_items = items / kMinItemsPerSlice;
    // A slice clears and adds a full set of counters, and in a grid larger
    // than the caches those touch more memory than the items do. Measured
    // on 2000 x 2000 and 800 x 600 grids: a second slice pays from about
    // one item per eight bins on.
    const std::size_t by_memory = items * 8 / std::max<std::size_t>(bins, 1);
    // Few bins: more slices than workers, so that a worker that another
    // process holds up leaves its share to the others; many bins: one
    // slice per worker.
    const std::size_t per_worker = bins <= kInterleavedBins * 16 ? 4 : 1;
    const std::size_t wanted = std::max<std::size_t>(
        1, std::min({by_items, by_memory, parallel::worker_count() * per_worker}));
    return std::max(wanted, (items + kMaxItemsPerSlice - 1) / kMaxItemsPerSlice);
}

}  // namespace corvanth::data::detail
