// PNG row filtering: the five filters of the format and the adaptive choice
// of one filter per row.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bytes.hpp"

namespace corvanth::codec {

enum class PngFilter : std::uint8_t { None = 0, Sub = 1, Up = 2, Average = 3, Paeth = 4 };

// Writes `row_len` filtered bytes of `cur` (4 bytes per pixel) into `out`;
// `prev` is the row above (all zero for the first row).
void apply_filter(PngFilter type, const std::uint8_t* cur, const std::uint8_t* prev,
                  std::uint8_t* out, std::size_t row_len);

// The sum of a filtered row's bytes read as signed 8-bit magnitudes.
std::uint64_t filter_cost(const std::uint8_t* filtered, std::size_t row_len);

// The filter of least cost for a row; ties go to the lower type number.
// `scratch` holds 2 * row_len bytes; the chosen filtered row is left in
// `out` (row_len bytes).
PngFilter choose_filter(const std::uint8_t* cur, const std::uint8_t* prev, std::uint8_t* out,
                        std::uint8_t* scratch, std::size_t row_len);

// `height` rows of (1 + row_len) bytes: the filter type, then the filtered
// row. Rows are filtered in parallel on the worker pool.
Bytes filter_scanlines(const std::uint8_t* pixels, std::size_t row_len, std::size_t height);

}  // namespace corvanth::codec
