// PNG row filtering: the five filters of the format and the adaptive choice
// of one filter per row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "bytes.hpp"

namespace corvanth::codec {

enum class PngFilter : std::uint8_t { None = 0, Sub = 1, Up = 2, Average = 3, Paeth = 4 };

// Writes `row_len` filtered bytes of `cur` (4 bytes per pixel) into `out`;
// `prev` is the row above (all zero for the first row).
void apply_filter(PngFilter type, const std::uint8_t* cur, const std::uint8_t* prev,
                  std::uint8_t* out, std::size_t row_len);

// Bytes [begin, end) of the row filtered by `type` into out[0, end - begin):
// a piece of what apply_filter writes, for rows split between pieces.
void apply_filter_span(PngFilter type, const std::uint8_t* cur, const std::uint8_t* prev,
                       std::uint8_t* out, std::size_t begin, std::size_t end);

// The filter of least cost for a row (ties go to the lower type number).
PngFilter best_filter(const std::uint8_t* cur, const std::uint8_t* prev, std::size_t row_len);

// The filter of least cost for a row (ties go to the lower type number),
// with the row filtered by it into `out` (row_len bytes). A filter's cost is
// the sum of its filtered bytes read as signed 8-bit magnitudes.
PngFilter choose_filter(const std::uint8_t* cur, const std::uint8_t* prev, std::uint8_t* out,
                        std::size_t row_len);

// best_filter of every row, rows in parallel on the worker pool.
std::vector<PngFilter> choose_filters(const std::uint8_t* pixels, std::size_t row_len,
                                      std::size_t height);

// The filtered stream's bytes [begin, end) into out: the filter type byte
// and the filtered bytes of each row the range touches, rows filtered by
// `types`. Equal to that range of filter_scanlines' result.
void filtered_range(const std::uint8_t* pixels, std::size_t row_len,
                    const std::vector<PngFilter>& types, std::size_t begin, std::size_t end,
                    std::uint8_t* out);

// `height` rows of (1 + row_len) bytes: the filter type, then the filtered
// row. Rows are filtered in parallel on the worker pool.
Bytes filter_scanlines(const std::uint8_t* pixels, std::size_t row_len, std::size_t height);

}  // namespace corvanth::codec
