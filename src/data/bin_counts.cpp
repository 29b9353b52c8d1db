/*
 * Allocates zeroed slice counters and adds the slices' counters into one BinCounts, splitting the
 * bins into chunks across the worker pool so that each task sums a range of its own.
 */
#include "bin_counts.hpp"

#include <algorithm>
#include <new>

#include "parallel.hpp"

namespace corvanth::data {

Counters zeroed_counters(std::size_t n) {
    // At least one counter, so a request for zero still gets a real block rather than a possible
    // null that would throw.
    Counters counters(static_cast<std::uint32_t*>(std::calloc(std::max<std::size_t>(n, 1),
                                                              sizeof(std::uint32_t))));
    if (!counters) throw std::bad_alloc();
    return counters;
}

namespace {

// Runs add(begin, end) over the bins [0, bins) in chunks on the worker pool:
// chunks large enough to stream, small enough to share out.
template <typename Add>
void over_bin_chunks(std::size_t bins, const Add& add) {
    constexpr std::size_t kChunk = std::size_t(1) << 16;
    // Ceiling division: 200000 bins make four chunks, the last covering 196608 to 200000, while
    // zero bins run nothing.
    parallel::for_each_index((bins + kChunk - 1) / kChunk, [&](std::size_t c) {
        add(c * kChunk, std::min(bins, (c + 1) * kChunk));
    });
}

}  // namespace

BinCounts BinCounts::sum(std::vector<Counters> slices, std::size_t bins, std::uint64_t items) {
    // No bin can count more than all the items, so at or below UINT32_MAX the 32-bit totals cannot
    // wrap and slice 0 takes the sums in place.
    if (items <= UINT32_MAX) {
        std::uint32_t* total = slices[0].get();
        over_bin_chunks(bins, [&](std::size_t begin, std::size_t end) {
            for (std::size_t s = 1; s < slices.size(); ++s) {
                const std::uint32_t* counts = slices[s].get();
                for (std::size_t b = begin; b < end; ++b) total[b] += counts[b];
            }
        });
        return BinCounts(std::move(slices[0]), bins);
    }
    BinCounts out;
    out.size_ = bins;
    out.wide_.resize(bins);
    over_bin_chunks(bins, [&](std::size_t begin, std::size_t end) {
        for (std::size_t s = 0; s < slices.size(); ++s) {
            const std::uint32_t* counts = slices[s].get();
            for (std::size_t b = begin; b < end; ++b) out.wide_[b] += double(counts[b]);
        }
    });
    return out;
}

std::vector<double> BinCounts::to_doubles() const {
    return visit([](auto counts) { return std::vector<double>(counts.begin(), counts.end()); });
}

}  // namespace corvanth::data
