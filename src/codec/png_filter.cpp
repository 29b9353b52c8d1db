// The filters work on whole bytes with 4 bytes per pixel (RGBA8); every sum
// wraps modulo 256 as the format requires.
#include "png_filter.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "parallel.hpp"
#include "vector_clones.hpp"

namespace corvanth::codec {

namespace {

constexpr std::size_t kBytesPerPixel = 4;

// Rows handed to one task: enough work to outweigh the scheduling.
constexpr std::size_t kBytesPerTask = 64 * 1024;

// The predictor of the Paeth filter: of left, up and upper-left, the one
// nearest to left + up - upper-left (ties in that order).
inline int paeth_of(int a, int b, int c) {
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    return (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
}

// |r| of a residual read as a signed byte: the byte v = r mod 256 costs
// min(v, 256 - v). Branch-free, so that the cost loop vectorises.
inline std::uint32_t magnitude(int residual) {
    const int v = residual & 0xFF;
    return static_cast<std::uint32_t>(std::min(v, 256 - v));
}

// The cost of every filter for one row in a single pass, without writing
// any filtered row: the predictors are formed once per byte.
CORVANTH_VECTOR_CLONES
std::array<std::uint64_t, 5> filter_costs(const std::uint8_t* cur, const std::uint8_t* prev,
                                          std::size_t row_len) {
    std::array<std::uint64_t, 5> cost{};
    // The first pixel has no left neighbours: they count as 0.
    const std::size_t lead = std::min(kBytesPerPixel, row_len);
    for (std::size_t i = 0; i < lead; ++i) {
        const int x = cur[i], b = prev[i];
        cost[0] += magnitude(x);
        cost[1] += magnitude(x);
        cost[2] += magnitude(x - b);
        cost[3] += magnitude(x - (b >> 1));
        cost[4] += magnitude(x - b);
    }
    // Per-slice sums of at most 128 per byte stay within 32 bits.
    constexpr std::size_t kSlice = std::size_t(1) << 24;
    for (std::size_t start = kBytesPerPixel; start < row_len; start += kSlice) {
        const std::size_t end = std::min(row_len, start + kSlice);
        std::uint32_t c0 = 0, c1 = 0, c2 = 0, c3 = 0, c4 = 0;
        for (std::size_t i = start; i < end; ++i) {
            const int x = cur[i], a = cur[i - kBytesPerPixel], b = prev[i],
                      c = prev[i - kBytesPerPixel];
            c0 += magnitude(x);
            c1 += magnitude(x - a);
            c2 += magnitude(x - b);
            c3 += magnitude(x - ((a + b) >> 1));
            c4 += magnitude(x - paeth_of(a, b, c));
        }
        cost[0] += c0;
        cost[1] += c1;
        cost[2] += c2;
        cost[3] += c3;
        cost[4] += c4;
    }
    return cost;
}

}  // namespace

CORVANTH_VECTOR_CLONES
void apply_filter_span(PngFilter type, const std::uint8_t* cur, const std::uint8_t* prev,
                       std::uint8_t* out, std::size_t begin, std::size_t end) {
    if (begin >= end) return;
    // The first pixel has no left neighbours: they count as 0.
    const std::size_t lead_end = std::min(kBytesPerPixel, end);
    const std::size_t rest = std::max(begin, kBytesPerPixel);
    out -= begin;  // out[i] is byte i of the row
    switch (type) {
        case PngFilter::None:
            std::memcpy(out + begin, cur + begin, end - begin);
            return;
        case PngFilter::Sub:
            for (std::size_t i = begin; i < lead_end; ++i) out[i] = cur[i];
            for (std::size_t i = rest; i < end; ++i)
                out[i] = std::uint8_t(cur[i] - cur[i - kBytesPerPixel]);
            return;
        case PngFilter::Up:
            for (std::size_t i = begin; i < end; ++i) out[i] = std::uint8_t(cur[i] - prev[i]);
            return;
        case PngFilter::Average:
            for (std::size_t i = begin; i < lead_end; ++i)
                out[i] = std::uint8_t(cur[i] - (prev[i] >> 1));
            for (std::size_t i = rest; i < end; ++i)
                out[i] = std::uint8_t(
                    cur[i] - ((unsigned(cur[i - kBytesPerPixel]) + unsigned(prev[i])) >> 1));
            return;
        case PngFilter::Paeth:
            // Left and upper-left are 0 for the first pixel, so P is b there.
            for (std::size_t i = begin; i < lead_end; ++i) out[i] = std::uint8_t(cur[i] - prev[i]);
            for (std::size_t i = rest; i < end; ++i)
                out[i] = std::uint8_t(
                    cur[i] - paeth_of(cur[i - kBytesPerPixel], prev[i], prev[i - kBytesPerPixel]));
            return;
    }
}

void apply_filter(PngFilter type, const std::uint8_t* cur, const std::uint8_t* prev,
                  std::uint8_t* out, std::size_t row_len) {
    apply_filter_span(type, cur, prev, out, 0, row_len);
}

PngFilter best_filter(const std::uint8_t* cur, const std::uint8_t* prev, std::size_t row_len) {
    const std::array<std::uint64_t, 5> cost = filter_costs(cur, prev, row_len);
    std::size_t best = 0;
    for (std::size_t t = 1; t < cost.size(); ++t)
        if (cost[t] < cost[best]) best = t;  // ties keep the lower type
    return static_cast<PngFilter>(best);
}

PngFilter choose_filter(const std::uint8_t* cur, const std::uint8_t* prev, std::uint8_t* out,
                        std::size_t row_len) {
    const PngFilter type = best_filter(cur, prev, row_len);
    apply_filter(type, cur, prev, out, row_len);
    return type;
}

namespace {

// Calls row(y) for every row, on the pool in tasks of about kBytesPerTask bytes.
template <typename Row>
void for_each_row(std::size_t row_len, std::size_t height, Row&& row) {
    const std::size_t rows_per_task =
        std::max<std::size_t>(1, kBytesPerTask / std::max<std::size_t>(1, row_len));
    const std::size_t tasks = (height + rows_per_task - 1) / rows_per_task;
    parallel::for_each_index(tasks, [&](std::size_t task) {
        const std::size_t first = task * rows_per_task;
        const std::size_t last = std::min(height, first + rows_per_task);
        for (std::size_t y = first; y < last; ++y) row(y);
    });
}

}  // namespace

Bytes filter_scanlines(const std::uint8_t* pixels, std::size_t row_len, std::size_t height) {
    Bytes filtered(height * (row_len + 1));
    const Bytes zero_row(row_len, 0);
    for_each_row(row_len, height, [&](std::size_t y) {
        const std::uint8_t* cur = pixels + y * row_len;
        const std::uint8_t* prev = y == 0 ? zero_row.data() : cur - row_len;
        std::uint8_t* slot = filtered.data() + y * (row_len + 1);
        slot[0] = static_cast<std::uint8_t>(choose_filter(cur, prev, slot + 1, row_len));
    });
    return filtered;
}

std::vector<PngFilter> choose_filters(const std::uint8_t* pixels, std::size_t row_len,
                                      std::size_t height) {
    std::vector<PngFilter> types(height);
    const Bytes zero_row(row_len, 0);
    for_each_row(row_len, height, [&](std::size_t y) {
        const std::uint8_t* cur = pixels + y * row_len;
        types[y] = best_filter(cur, y == 0 ? zero_row.data() : cur - row_len, row_len);
    });
    return types;
}

void filtered_range(const std::uint8_t* pixels, std::size_t row_len,
                    const std::vector<PngFilter>& types, std::size_t begin, std::size_t end,
                    std::uint8_t* out) {
    const std::size_t stride = row_len + 1;  // a filtered row: type byte, then the row
    // The zero row stands above the first row; only Up, Average and Paeth
    // read it, and at most the span asked for.
    Bytes zero_row;
    for (std::size_t at = begin; at < end;) {
        const std::size_t y = at / stride;
        const std::size_t offset = at - y * stride;
        const std::size_t stop = std::min(end, (y + 1) * stride);
        if (offset == 0) {
            *out++ = static_cast<std::uint8_t>(types[y]);
            ++at;
            if (at == stop) continue;
        }
        const std::size_t first = at - y * stride - 1, last = stop - y * stride - 1;
        const std::uint8_t* cur = pixels + y * row_len;
        if (y == 0) zero_row.assign(last, 0);
        const std::uint8_t* prev = y == 0 ? zero_row.data() : cur - row_len;
        apply_filter_span(types[y], cur, prev, out, first, last);
        out += last - first;
        at = stop;
    }
}

}  // namespace corvanth::codec
