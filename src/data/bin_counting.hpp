// Counting items into bins on the worker pool. Each task counts a slice of
// the items into bins of its own, so no two tasks ever write one counter;
// the slices' counts are then added up. Counts are whole numbers, so the
// sum does not depend on the slicing.
//
// The items' coordinates may be read in place from a caller's array that
// another thread writes meanwhile: each task copies its values block by
// block into memory of its own (a block stays in the first-level cache, so
// the copy costs no second pass over memory) and decides everything from
// that copy. A value is read once, and a bin computed from it is used only
// after the bin_of function has checked it.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
#include <utility>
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

// Up to this many bins are counted in four interleaved sets of counters,
// so that runs of items in one bin do not wait on each other's increments;
// more bins would make the sets outgrow the caches.
constexpr std::size_t kInterleavedBins = 4096;

}  // namespace detail

namespace detail {

// Counts the items of [begin, end) into `Sets` interleaved sets of `bins`
// counters each, then adds the sets into the first.
template <std::size_t Sets, std::size_t N, typename BinOf>
std::vector<std::uint64_t> count_slice(const std::array<std::span<const double>, N>& columns,
                                       std::size_t begin, std::size_t end, std::size_t bins,
                                       const BinOf& bin_of) {
    std::vector<std::uint64_t> counts(Sets * bins, 0);
    constexpr std::size_t kBlock = 512;
    double block[N][kBlock];
    for (std::size_t at = begin; at < end; at += kBlock) {
        // A look at cancellation every 64 blocks.
        if ((at - begin) % (kBlock * 64) == 0) parallel::throw_if_cancelled();
        const std::size_t len = std::min(kBlock, end - at);
        for (std::size_t c = 0; c < N; ++c)
            std::memcpy(block[c], columns[c].data() + at, len * sizeof(double));
        for (std::size_t i = 0; i < len; ++i) {
            const std::size_t b = [&]<std::size_t... C>(std::index_sequence<C...>) {
                return bin_of(block[C][i]...);
            }(std::make_index_sequence<N>{});
            // bin_of's contract, checked again: a bin computed from a value
            // never indexes memory unchecked.
            if (b < bins) ++counts[(i % Sets) * bins + b];
        }
    }
    for (std::size_t k = 1; k < Sets; ++k)
        for (std::size_t b = 0; b < bins; ++b) counts[b] += counts[k * bins + b];
    counts.resize(bins);
    return counts;
}

}  // namespace detail

// counts[b] = number of items i in [0, n) with bin_of(columns[0][i], ...)
// == b, where n is the shortest column's length; bin_of returns kNoBin for
// an item that is not counted, and otherwise a bin below `bins`. bin_of
// must be safe to call from several threads at once.
template <std::size_t N, typename BinOf>
std::vector<double> count_into_bins(std::array<std::span<const double>, N> columns,
                                    std::size_t bins, const BinOf& bin_of) {
    std::size_t items = columns[0].size();
    for (const auto& column : columns) items = std::min(items, column.size());
    const std::size_t slices = detail::slice_count(items, bins);
    std::vector<std::vector<std::uint64_t>> partial(slices);
    parallel::for_each_index(slices, [&](std::size_t s) {
        const std::size_t begin = items / slices * s + std::min(s, items % slices);
        const std::size_t end = begin + items / slices + (s < items % slices ? 1 : 0);
        partial[s] = bins <= detail::kInterleavedBins
                         ? detail::count_slice<4>(columns, begin, end, bins, bin_of)
                         : detail::count_slice<1>(columns, begin, end, bins, bin_of);
    });
    std::vector<double> total(bins, 0.0);
    for (const auto& counts : partial)
        for (std::size_t b = 0; b < bins; ++b) total[b] += static_cast<double>(counts[b]);
    return total;
}

}  // namespace corvanth::data
