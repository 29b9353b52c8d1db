// The filters work on whole bytes with 4 bytes per pixel (RGBA8); every sum
// wraps modulo 256 as the format requires.
#include "png_filter.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "parallel.hpp"

namespace corvanth::codec {

namespace {

constexpr std::size_t kBytesPerPixel = 4;

// Rows handed to one task: enough work to outweigh the scheduling.
constexpr std::size_t kBytesPerTask = 64 * 1024;

inline std::uint8_t paeth_predictor(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return std::uint8_t(a);
    if (pb <= pc) return std::uint8_t(b);
    return std::uint8_t(c);
}

}  // namespace

void apply_filter(PngFilter type, const std::uint8_t* cur, const std::uint8_t* prev,
                  std::uint8_t* out, std::size_t row_len) {
    const std::size_t lead = std::min(kBytesPerPixel, row_len);
    switch (type) {
        case PngFilter::None:
            std::memcpy(out, cur, row_len);
            return;
        case PngFilter::Sub:
            std::memcpy(out, cur, lead);
            for (std::size_t i = kBytesPerPixel; i < row_len; ++i)
                out[i] = std::uint8_t(cur[i] - cur[i - kBytesPerPixel]);
            return;
        case PngFilter::Up:
            for (std::size_t i = 0; i < row_len; ++i) out[i] = std::uint8_t(cur[i] - prev[i]);
            return;
        case PngFilter::Average:
            for (std::size_t i = 0; i < lead; ++i) out[i] = std::uint8_t(cur[i] - (prev[i] >> 1));
            for (std::size_t i = kBytesPerPixel; i < row_len; ++i)
                out[i] = std::uint8_t(
                    cur[i] - ((unsigned(cur[i - kBytesPerPixel]) + unsigned(prev[i])) >> 1));
            return;
        case PngFilter::Paeth:
            // Left and upper-left are 0 for the first pixel, so P is b there.
            for (std::size_t i = 0; i < lead; ++i) out[i] = std::uint8_t(cur[i] - prev[i]);
            for (std::size_t i = kBytesPerPixel; i < row_len; ++i)
                out[i] = std::uint8_t(cur[i] - paeth_predictor(cur[i - kBytesPerPixel], prev[i],
                                                               prev[i - kBytesPerPixel]));
            return;
    }
}

std::uint64_t filter_cost(const std::uint8_t* filtered, std::size_t row_len) {
    std::uint64_t cost = 0;
    for (std::size_t i = 0; i < row_len; ++i) {
        const int v = static_cast<std::int8_t>(filtered[i]);
        cost += static_cast<std::uint64_t>(v < 0 ? -v : v);
    }
    return cost;
}

PngFilter choose_filter(const std::uint8_t* cur, const std::uint8_t* prev, std::uint8_t* out,
                        std::uint8_t* scratch, std::size_t row_len) {
    // The best row so far and the candidate trade places instead of being
    // filtered twice.
    std::uint8_t* best_row = scratch;
    std::uint8_t* candidate = scratch + row_len;
    PngFilter best = PngFilter::None;
    apply_filter(best, cur, prev, best_row, row_len);
    std::uint64_t best_cost = filter_cost(best_row, row_len);
    for (int t = 1; t <= 4 && best_cost > 0; ++t) {
        const auto type = static_cast<PngFilter>(t);
        apply_filter(type, cur, prev, candidate, row_len);
        const std::uint64_t cost = filter_cost(candidate, row_len);
        if (cost < best_cost) {
            best_cost = cost;
            best = type;
            std::swap(best_row, candidate);
        }
    }
    std::memcpy(out, best_row, row_len);
    return best;
}

Bytes filter_scanlines(const std::uint8_t* pixels, std::size_t row_len, std::size_t height) {
    Bytes filtered(height * (row_len + 1));
    const Bytes zero_row(row_len, 0);
    const std::size_t rows_per_task = std::max<std::size_t>(1, kBytesPerTask / std::max<std::size_t>(1, row_len));
    const std::size_t tasks = (height + rows_per_task - 1) / rows_per_task;
    parallel::for_each_index(tasks, [&](std::size_t task) {
        Bytes scratch(2 * row_len);
        const std::size_t first = task * rows_per_task;
        const std::size_t last = std::min(height, first + rows_per_task);
        for (std::size_t y = first; y < last; ++y) {
            const std::uint8_t* cur = pixels + y * row_len;
            const std::uint8_t* prev = y == 0 ? zero_row.data() : cur - row_len;
            std::uint8_t* slot = filtered.data() + y * (row_len + 1);
            slot[0] = static_cast<std::uint8_t>(
                choose_filter(cur, prev, slot + 1, scratch.data(), row_len));
        }
    });
    return filtered;
}

}  // namespace corvanth::codec
