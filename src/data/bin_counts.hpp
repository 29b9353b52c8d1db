// The counts a binning leaves: 32-bit counters while no bin can pass
// 2^32 - 1 (fewer items than that), otherwise doubles. Handing the 32-bit
// counters on as they are, rather than a copy in doubles, halves the memory
// a big grid's result passes through.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

namespace corvanth::data {

struct FreeDeleter {
    void operator()(void* p) const noexcept { std::free(p); }
};
using Counters = std::unique_ptr<std::uint32_t[], FreeDeleter>;

// n zeroed counters (throws std::bad_alloc). From calloc: a large block
// comes as fresh pages that are zero already, so the pages of a grid that
// no item lands in are never written.
Counters zeroed_counters(std::size_t n);

class BinCounts {
public:
    BinCounts() = default;
    // The first `bins` of one slice's counters, taken over.
    BinCounts(Counters counts, std::size_t bins) : size_(bins), narrow_(std::move(counts)) {}
    // The sum of the first `bins` counters of several slices that counted
    // `items` items between them, added up in parallel over the bins: into
    // the first slice while every sum fits 32 bits, else into doubles.
    static BinCounts sum(std::vector<Counters> slices, std::size_t bins, std::uint64_t items);

    std::size_t size() const { return size_; }
    double operator[](std::size_t b) const { return narrow_ ? double(narrow_[b]) : wide_[b]; }
    std::vector<double> to_doubles() const;

    // The counts in order, as doubles.
    class Iterator {
    public:
        using value_type = double;
        using difference_type = std::ptrdiff_t;
        Iterator() = default;
        Iterator(const BinCounts* counts, std::size_t at) : counts_(counts), at_(at) {}
        double operator*() const { return (*counts_)[at_]; }
        Iterator& operator++() {
            ++at_;
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++at_;
            return before;
        }
        bool operator==(const Iterator& other) const { return at_ == other.at_; }

    private:
        const BinCounts* counts_ = nullptr;
        std::size_t at_ = 0;
    };
    Iterator begin() const { return Iterator(this, 0); }
    Iterator end() const { return Iterator(this, size_); }

    // f(counts) with the counts as a span of std::uint32_t or of double.
    template <typename F>
    decltype(auto) visit(F&& f) const {
        if (narrow_) return f(std::span<const std::uint32_t>(narrow_.get(), size_));
        return f(std::span<const double>(wide_));
    }

private:
    std::size_t size_ = 0;
    Counters narrow_;
    std::vector<double> wide_;
};

}  // namespace corvanth::data
