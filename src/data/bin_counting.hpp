// Counting items into bins on the worker pool. Each task counts a slice of
// the items into bins of its own, so no two tasks ever write one counter;
// the slices' counts are then added up. Counts are whole numbers held in
// doubles (exact below 2^53), so the sum does not depend on the slicing.
#pragma once

#include <algorithm>
#include <cstddef>
#include <limits>
#include <vector>

#include "parallel.hpp"

namespace corvanth::data {

constexpr std::size_t kNoBin = std::numeric_limits<std::size_t>::max();

namespace detail {

// How many slices to count in parallel: enough to keep every worker busy,
// few enough that the per-slice counters cost no more memory and clearing
// time than the items themselves, and none that are too small to pay for
// their start.
inline std::size_t slice_count(std::size_t items, std::size_t bins) {
    constexpr std::size_t kMinItemsPerSlice = 1 << 16;
    const std::size_t by_items = items / kMinItemsPerSlice;
    const std::size_t by_memory = bins == 0 ? by_items : items / bins;
    const std::size_t by_workers = parallel::worker_count() * 4;
    return std::max<std::size_t>(1, std::min({by_items, by_memory, by_workers}));
}

}  // namespace detail

// counts[b] = number of items i in [0, items) with bin_of(i) == b; bin_of
// returns kNoBin for an item that is not counted. bin_of must be safe to call
// from several threads at once.
template <typename BinOf>
std::vector<double> count_into_bins(std::size_t items, std::size_t bins, const BinOf& bin_of) {
    const std::size_t slices = detail::slice_count(items, bins);
    std::vector<std::vector<double>> partial(slices);
    parallel::for_each_index(slices, [&](std::size_t s) {
        std::vector<double> counts(bins, 0.0);
        const std::size_t begin = items / slices * s + std::min(s, items % slices);
        const std::size_t end = begin + items / slices + (s < items % slices ? 1 : 0);
        // In blocks, with a look at cancellation between them.
        constexpr std::size_t kBlock = 1 << 16;
        for (std::size_t block = begin; block < end; block += kBlock) {
            parallel::throw_if_cancelled();
            const std::size_t stop = std::min(end, block + kBlock);
            for (std::size_t i = block; i < stop; ++i) {
                const std::size_t b = bin_of(i);
                if (b != kNoBin) counts[b] += 1.0;
            }
        }
        partial[s] = std::move(counts);
    });
    std::vector<double> total = std::move(partial[0]);
    for (std::size_t s = 1; s < slices; ++s)
        for (std::size_t b = 0; b < bins; ++b) total[b] += partial[s][b];
    return total;
}

}  // namespace corvanth::data
