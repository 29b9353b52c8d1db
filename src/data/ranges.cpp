#include "ranges.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "parallel.hpp"
#include "vector_clones.hpp"

namespace corvanth {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

struct Bounds {
    double min = kInf, max = -kInf;

    void add(double v) {
        if (v < min) min = v;
        if (v > max) max = v;
    }
    void add_if_finite(double v) {
        if (std::isfinite(v)) add(v);
    }
    bool empty() const { return !(min <= max); }
    FiniteRange range() const { return FiniteRange{min, max}; }
};

// The values are read block by block into a buffer of our own, each value
// once, and everything after that reads the buffer: a caller's array that
// another thread writes meanwhile still gives the range of one set of
// values. A block stays in the first-level cache, so the copy costs no
// second pass over memory.
constexpr std::size_t kLanes = 8;
constexpr std::size_t kBlock = 1024;

// Per-lane bounds. Lanes only reorder equal values, which for doubles means
// the signs of zero; `zero` turns non-zero in a lane that met a counted
// zero, so that the first zero of the input can be found and kept, as a
// single pass would have kept it.
struct Lanes {
    double lo[kLanes], hi[kLanes], zero[kLanes];

    Lanes() {
        std::fill(lo, lo + kLanes, kInf);
        std::fill(hi, hi + kLanes, -kInf);
        std::fill(zero, zero + kLanes, 0.0);
    }
    bool met_zero() const {
        return std::any_of(zero, zero + kLanes, [](double z) { return z != 0.0; });
    }
    Bounds merged() const {
        Bounds bounds;
        for (std::size_t j = 0; j < kLanes; ++j) {
            if (lo[j] < bounds.min) bounds.min = lo[j];
            if (hi[j] > bounds.max) bounds.max = hi[j];
        }
        return bounds;
    }
};

// The loops below copy n values (a multiple of kLanes) and fold those that
// count into the lanes, four lanes to a vector of GCC's vector types (each
// clone lowers them to its own registers). A value that does not count is
// replaced by the neutral +inf or -inf, and `low < lo ? low : lo` is the
// strict rule. Vectors travel by reference only: their by-value calling
// convention differs between the clones.
constexpr std::size_t kWidth = 4;
using Vec = double __attribute__((vector_size(8 * kWidth)));
using Mask = std::int64_t __attribute__((vector_size(8 * kWidth)));

[[gnu::always_inline]] inline void load(Vec& v, const double* p) { __builtin_memcpy(&v, p, sizeof v); }
[[gnu::always_inline]] inline void store(double* p, const Vec& v) { __builtin_memcpy(p, &v, sizeof v); }

struct VecLanes {
    Vec lo[kLanes / kWidth], hi[kLanes / kWidth], zero[kLanes / kWidth];

    explicit VecLanes(const Lanes& lanes) {
        for (std::size_t k = 0; k < kLanes / kWidth; ++k) {
            load(lo[k], lanes.lo + kWidth * k);
            load(hi[k], lanes.hi + kWidth * k);
            load(zero[k], lanes.zero + kWidth * k);
        }
    }
    [[gnu::always_inline]] void fold(std::size_t k, const Vec& v, const Mask& counted) {
        const Vec low = counted ? v : kInf + Vec{};
        const Vec high = counted ? v : -kInf + Vec{};
        lo[k] = low < lo[k] ? low : lo[k];
        hi[k] = high > hi[k] ? high : hi[k];
    }
    [[gnu::always_inline]] void note_zeros(std::size_t k, const Mask& zeros) {
        zero[k] = zeros ? 1.0 + Vec{} : zero[k];
    }
    void save(Lanes& lanes) const {
        for (std::size_t k = 0; k < kLanes / kWidth; ++k) {
            store(lanes.lo + kWidth * k, lo[k]);
            store(lanes.hi + kWidth * k, hi[k]);
            store(lanes.zero + kWidth * k, zero[k]);
        }
    }
};

CORVANTH_VECTOR_CLONES
void fold_finite(const double* __restrict src, double* __restrict copy, std::size_t n,
                 Lanes& lanes) {
    VecLanes acc(lanes);
    for (std::size_t i = 0; i < n; i += kLanes) {
        for (std::size_t k = 0; k < kLanes / kWidth; ++k) {
            Vec v;
            load(v, src + i + kWidth * k);
            store(copy + i + kWidth * k, v);
            acc.fold(k, v, v - v == 0.0);  // NaN for NaN and the infinities
            acc.note_zeros(k, v == 0.0);
        }
    }
    acc.save(lanes);
}

// Zeros never count here, so the lanes need not watch for them.
CORVANTH_VECTOR_CLONES
void fold_positive(const double* __restrict src, double* __restrict copy, std::size_t n,
                   Lanes& lanes) {
    VecLanes acc(lanes);
    for (std::size_t i = 0; i < n; i += kLanes) {
        for (std::size_t k = 0; k < kLanes / kWidth; ++k) {
            Vec v;
            load(v, src + i + kWidth * k);
            store(copy + i + kWidth * k, v);
            acc.fold(k, v, (v > 0.0) & (v < kInf));
        }
    }
    acc.save(lanes);
}

// A vertex counts when both its coordinates are finite. Folds the copies
// the caller made: copying and folding in one loop, as the single scans do,
// lets the stores into the two copies stall the loads of the next values
// whenever the inputs' addresses share their low bits with the copies'
// (the processor takes them for possible overlaps), which made the scan
// several times slower for some placements of the arrays.
CORVANTH_VECTOR_CLONES
void fold_paired(const double* __restrict xs, const double* __restrict ys, std::size_t n,
                 Lanes& x_lanes, Lanes& y_lanes) {
    VecLanes x_acc(x_lanes), y_acc(y_lanes);
    for (std::size_t i = 0; i < n; i += kLanes) {
        for (std::size_t k = 0; k < kLanes / kWidth; ++k) {
            Vec x, y;
            load(x, xs + i + kWidth * k);
            load(y, ys + i + kWidth * k);
            const Mask counted = (x - x) + (y - y) == 0.0;
            x_acc.fold(k, x, counted);
            y_acc.fold(k, y, counted);
            x_acc.note_zeros(k, counted & (x == 0.0));
            y_acc.note_zeros(k, counted & (y == 0.0));
        }
    }
    x_acc.save(x_lanes);
    y_acc.save(y_lanes);
}

// The first zero met and kept by one coordinate's scan, once there is one.
struct FirstZero {
    bool found = false;
    double value = 0.0;

    // After a block: if its lanes met their first zero, it is in `copy`.
    template <typename Counts>
    void look(const Lanes& lanes, const double* copy, std::size_t n, Counts counts) {
        if (found || !lanes.met_zero()) return;
        for (std::size_t i = 0; i < n; ++i) {
            if (copy[i] == 0.0 && counts(i)) {
                found = true;
                value = copy[i];
                return;
            }
        }
    }
    // A zero bound takes the sign of the first zero.
    FiniteRange restore(Bounds bounds) const {
        if (bounds.min == 0.0) bounds.min = value;
        if (bounds.max == 0.0) bounds.max = value;
        return bounds.range();
    }
};

// The whole lanes' worth of values from `done` on, at most one block.
std::size_t block_length(std::size_t n, std::size_t done) {
    return std::min(kBlock, (n - done) / kLanes * kLanes);
}

// What the scan of one slice of the input found.
struct SliceScan {
    Bounds bounds;
    FirstZero zero;
};

struct PairedSliceScan {
    Bounds x, y;
    FirstZero x_zero, y_zero;
};

SliceScan scan_finite(const double* values, std::size_t n) {
    double block[kBlock];
    Lanes lanes;
    FirstZero first_zero;
    std::size_t done = 0;
    for (std::size_t len; (len = block_length(n, done)) > 0; done += len) {
        fold_finite(values + done, block, len, lanes);
        first_zero.look(lanes, block, len, [](std::size_t) { return true; });
    }
    Bounds bounds = lanes.merged();
    // The last values, fewer than a lane's worth, one at a time.
    const std::size_t rest = n - done;
    std::copy(values + done, values + n, block);
    for (std::size_t i = 0; i < rest; ++i) {
        if (!std::isfinite(block[i])) continue;
        bounds.add(block[i]);
        if (block[i] == 0.0 && !first_zero.found) first_zero = FirstZero{true, block[i]};
    }
    return {bounds, first_zero};
}

SliceScan scan_positive(const double* values, std::size_t n) {
    double block[kBlock];
    Lanes lanes;
    std::size_t done = 0;
    for (std::size_t len; (len = block_length(n, done)) > 0; done += len)
        fold_positive(values + done, block, len, lanes);
    Bounds bounds = lanes.merged();
    const std::size_t rest = n - done;
    std::copy(values + done, values + n, block);
    for (std::size_t i = 0; i < rest; ++i)
        if (block[i] > 0.0 && block[i] < kInf) bounds.add(block[i]);
    return {bounds, FirstZero{}};
}

PairedSliceScan scan_paired(const double* xs, const double* ys, std::size_t n) {
    // The two copies sit a cache line off a 4 KiB multiple apart, so that
    // their stores never look to the processor like they may feed loads
    // of the same page offset.
    alignas(64) double blocks[2 * kBlock + 8];
    double* x_block = blocks;
    double* y_block = blocks + kBlock + 8;
    Lanes x_lanes, y_lanes;
    FirstZero x_zero, y_zero;
    std::size_t done = 0;
    for (std::size_t len; (len = block_length(n, done)) > 0; done += len) {
        std::memcpy(x_block, xs + done, len * sizeof(double));
        std::memcpy(y_block, ys + done, len * sizeof(double));
        fold_paired(x_block, y_block, len, x_lanes, y_lanes);
        auto counted = [&](std::size_t i) {
            return std::isfinite(x_block[i]) && std::isfinite(y_block[i]);
        };
        x_zero.look(x_lanes, x_block, len, counted);
        y_zero.look(y_lanes, y_block, len, counted);
    }
    Bounds x = x_lanes.merged(), y = y_lanes.merged();
    const std::size_t rest = n - done;
    std::copy(xs + done, xs + n, x_block);
    std::copy(ys + done, ys + n, y_block);
    for (std::size_t i = 0; i < rest; ++i) {
        if (!std::isfinite(x_block[i]) || !std::isfinite(y_block[i])) continue;
        x.add(x_block[i]);
        y.add(y_block[i]);
        if (x_block[i] == 0.0 && !x_zero.found) x_zero = FirstZero{true, x_block[i]};
        if (y_block[i] == 0.0 && !y_zero.found) y_zero = FirstZero{true, y_block[i]};
    }
    return {x, y, x_zero, y_zero};
}

// Bounds merged in input order: only equal values (zeros of either sign)
// could tell the order apart, and FirstZero restores their sign.
void merge(Bounds& into, const Bounds& next) {
    if (next.min < into.min) into.min = next.min;
    if (next.max > into.max) into.max = next.max;
}

void merge(FirstZero& into, const FirstZero& next) {
    if (!into.found) into = next;
}

// One slice per task from this many values on: a single core cannot draw
// memory's whole bandwidth, two or more can. Smaller inputs are scanned on
// the calling thread, quicker than a hand-over.
constexpr std::size_t kSliceValues = std::size_t(1) << 19;

// scan(begin, length) over slices of [0, n) (several on the worker pool
// when n is large), then merge(into, next) over the slices' results in
// input order. `arrays` is how many arrays the scan reads.
template <typename Scan, typename Merge>
auto scan_sliced(std::size_t n, std::size_t arrays, const Scan& scan, const Merge& merge_into) {
    using Found = decltype(scan(std::size_t(0), std::size_t(0)));
    const std::size_t slices = std::clamp<std::size_t>(n * arrays / kSliceValues, 1,
                                                       parallel::worker_count() * 4);
    if (slices == 1) return scan(std::size_t(0), n);
    // Whole lanes' worth per slice, so that only the last has a tail.
    const std::size_t per_slice = n / slices / kLanes * kLanes;
    std::vector<Found> found(slices);
    parallel::for_each_index(slices, [&](std::size_t s) {
        const std::size_t begin = s * per_slice;
        found[s] = scan(begin, s + 1 == slices ? n - begin : per_slice);
    });
    Found whole = found[0];
    for (std::size_t s = 1; s < slices; ++s) merge_into(whole, found[s]);
    return whole;
}

void merge_scans(SliceScan& into, const SliceScan& next) {
    merge(into.bounds, next.bounds);
    merge(into.zero, next.zero);
}

}  // namespace

std::optional<FiniteRange> data_range(std::span<const double> values) {
    const SliceScan found = scan_sliced(
        values.size(), 1,
        [&](std::size_t begin, std::size_t n) { return scan_finite(values.data() + begin, n); },
        merge_scans);
    if (found.bounds.empty()) return std::nullopt;
    return found.zero.restore(found.bounds);
}

std::optional<FiniteRange> positive_range(std::span<const double> values) {
    const SliceScan found = scan_sliced(
        values.size(), 1,
        [&](std::size_t begin, std::size_t n) { return scan_positive(values.data() + begin, n); },
        merge_scans);
    if (found.bounds.empty()) return std::nullopt;
    return found.bounds.range();
}

std::optional<PairedRange> paired_range(std::span<const double> xs, std::span<const double> ys) {
    const PairedSliceScan found = scan_sliced(
        std::min(xs.size(), ys.size()), 2,
        [&](std::size_t begin, std::size_t n) {
            return scan_paired(xs.data() + begin, ys.data() + begin, n);
        },
        [](PairedSliceScan& into, const PairedSliceScan& next) {
            merge(into.x, next.x);
            merge(into.y, next.y);
            merge(into.x_zero, next.x_zero);
            merge(into.y_zero, next.y_zero);
        });
    if (found.x.empty()) return std::nullopt;
    return PairedRange{found.x_zero.restore(found.x), found.y_zero.restore(found.y)};
}

std::optional<FiniteRange> offset_range(std::span<const double> values,
                                        std::span<const double> offsets, bool two_sided) {
    const std::size_t n = std::min(values.size(), offsets.size());
    Bounds bounds;
    for (std::size_t i = 0; i < n; ++i) {
        if (two_sided) bounds.add_if_finite(values[i] - offsets[i]);
        bounds.add_if_finite(values[i] + offsets[i]);
    }
    if (bounds.empty()) return std::nullopt;
    return bounds.range();
}

}  // namespace corvanth
