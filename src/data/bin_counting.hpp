// Counting items into bins on the worker pool. Each task counts a slice of
// the items into 32-bit counters of its own, so no two tasks ever write one
// counter; the slices' counters are then added up, in parallel over the
// bins. Counts are whole numbers, so the sum does not depend on the slicing.
//
// A binning rule maps a block of items to bin numbers in one plain loop
// with no branches (see BinRule), which the compiler turns into vector
// code; the increments then run as a second, scalar loop over the block.
//
// The items' coordinates may be read in place from a caller's array that
// another thread writes meanwhile. The rules read each value once, but
// nothing rests on that: every bin number a rule writes goes into memory of
// the task's own and is clamped to the counters when it is read back, so a
// value changed under the rule can move or drop its count, never write out
// of bounds. (Copying each block first would cost a third of the time.)
//
// The rules' loops are compiled twice, for the baseline x86-64 instruction
// set and for AVX2, which has twice the lanes, and each block runs the one
// the processor has. Both give the same bits: neither fuses a multiply and
// an add, and vector lanes round as scalars do.
#pragma once

#include <algorithm>
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "bin_counts.hpp"
#include "parallel.hpp"

namespace corvanth::data {

// A bin number; a rule's bin count itself marks an item that is not counted.
using BinIndex = std::uint32_t;

// How many items a rule sees at once.
inline constexpr std::size_t kBinBlock = 512;

// A rule over N columns: bin_count() bins, fewer than 2^31; bins(block, len,
// out) writes for each of the len items (block[c][i] is column c of item i)
// its bin, or bin_count() when it is not counted. It must be safe to call
// from several threads at once. A block holds at most kBinBlock items.
// Declared [[gnu::always_inline]], it is compiled into each loop below.
template <typename Rule, std::size_t N>
concept BinRule = requires(const Rule& rule, const std::array<const double*, N>& block,
                           std::size_t len, BinIndex* out) {
    { rule.bin_count() } -> std::convertible_to<std::size_t>;
    rule.bins(block, len, out);
};

// Whether the rules run their AVX2 loops: where the processor has AVX2,
// unless use_baseline_loops(true) asked for the others (for tests, which
// compare the two).
bool avx2_loops() noexcept;
void use_baseline_loops(bool baseline) noexcept;

namespace detail {

template <std::size_t N, typename Rule>
void baseline_loop(const Rule& rule, const std::array<const double*, N>& block, std::size_t len,
                   BinIndex* out) {
    rule.bins(block, len, out);
}

#if defined(__x86_64__) && defined(__GNUC__)
template <std::size_t N, typename Rule>
[[gnu::target("avx2")]] void avx2_loop(const Rule& rule, const std::array<const double*, N>& block,
                                       std::size_t len, BinIndex* out) {
    rule.bins(block, len, out);
}
#endif

template <std::size_t N, typename Rule>
void run_rule(const Rule& rule, const std::array<const double*, N>& block, std::size_t len,
              BinIndex* out) {
#if defined(__x86_64__) && defined(__GNUC__)
    if (avx2_loops()) return avx2_loop<N>(rule, block, len, out);
#endif
    baseline_loop<N>(rule, block, len, out);
}

// How many slices to count in parallel, each with counters of its own.
std::size_t slice_count(std::size_t items, std::size_t bins);

// Up to this many bins are counted in four interleaved sets of counters,
// so that runs of items in one bin do not wait on each other's increments;
// more bins would make the sets outgrow the caches.
inline constexpr std::size_t kInterleavedBins = 4096;

// Adds the len bins of `found` to Sets interleaved sets of counters,
// `stride` apart, item i to set i % Sets; a bin past `bins` counts in the
// last counter of its set, which catches the items not counted.
template <std::size_t Sets>
void add_found(const BinIndex* found, std::size_t len, std::size_t bins, std::size_t stride,
               std::uint32_t* counts) {
    std::size_t i = 0;
    for (; i + Sets <= len; i += Sets)
        for (std::size_t k = 0; k < Sets; ++k)
            ++counts[k * stride + std::min<std::size_t>(found[i + k], bins)];
    for (; i < len; ++i) ++counts[std::min<std::size_t>(found[i], bins)];
}

// Counts the items [begin, end) of the columns (at most 2^32 - 1) into
// `Sets` interleaved sets of bins + 1 counters, then adds the sets into the
// first.
template <std::size_t Sets, std::size_t N, typename Rule>
void count_slice(const std::array<std::span<const double>, N>& columns, std::size_t begin,
                 std::size_t end, const Rule& rule, std::uint32_t* counts) {
    const std::size_t bins = rule.bin_count();
    const std::size_t stride = bins + 1;
    BinIndex found[kBinBlock];
    for (std::size_t at = begin; at < end; at += kBinBlock) {
        // A look at cancellation every 64 blocks.
        if ((at - begin) % (kBinBlock * 64) == 0) parallel::throw_if_cancelled();
        const std::size_t len = std::min(kBinBlock, end - at);
        std::array<const double*, N> block;
        for (std::size_t c = 0; c < N; ++c) block[c] = columns[c].data() + at;
        run_rule<N>(rule, block, len, found);
        add_found<Sets>(found, len, bins, stride, counts);
    }
    for (std::size_t k = 1; k < Sets; ++k)
        for (std::size_t b = 0; b < bins; ++b) counts[b] += counts[k * stride + b];
}

template <std::size_t N, typename Rule>
void count_range(const std::array<std::span<const double>, N>& columns, std::size_t begin,
                 std::size_t end, const Rule& rule, std::uint32_t* counts) {
    if (rule.bin_count() <= kInterleavedBins)
        count_slice<4>(columns, begin, end, rule, counts);
    else
        count_slice<1>(columns, begin, end, rule, counts);
}

inline std::size_t counter_sets(std::size_t bins) { return bins <= kInterleavedBins ? 4 : 1; }

}  // namespace detail

// counts[b] = the number of items i in [0, n) that rule puts in bin b, where
// n is the shortest column's length.
template <std::size_t N, typename Rule>
    requires BinRule<Rule, N>
BinCounts count_into_bins(std::array<std::span<const double>, N> columns, const Rule& rule) {
    std::size_t items = columns[0].size();
    for (const auto& column : columns) items = std::min(items, column.size());
    const std::size_t bins = rule.bin_count();
    const std::size_t slices = detail::slice_count(items, bins);
    const std::size_t counters = detail::counter_sets(bins) * (bins + 1);

    if (slices == 1) {
        Counters counts = zeroed_counters(counters);
        detail::count_range(columns, 0, items, rule, counts.get());
        return BinCounts(std::move(counts), bins);
    }
    std::vector<Counters> partial(slices);
    parallel::for_each_index(slices, [&](std::size_t s) {
        const std::size_t begin = items / slices * s + std::min(s, items % slices);
        const std::size_t end = begin + items / slices + (s < items % slices ? 1 : 0);
        partial[s] = zeroed_counters(counters);
        detail::count_range(columns, begin, end, rule, partial[s].get());
    });
    return BinCounts::sum(std::move(partial), bins, items);
}

}  // namespace corvanth::data
