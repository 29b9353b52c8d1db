// The number formats of PDF content and objects: reals as the shortest
// fixed-notation decimal that reads back the same 32-bit value (PDF has no
// exponent notation), locale-free.
#pragma once

#include <cstdint>
#include <string>

namespace corvanth::pdf {

// Finite values only: callers never hand a PDF a non-finite number (nodes
// with non-finite geometry draw nothing). A non-finite value writes 0 so
// that the file stays well-formed whatever slips through.
void append_real(std::string& out, float value);

// The shortest decimal that reads back the same 64-bit value, in fixed
// notation, without a decimal point when integral; "NaN", "inf", "-inf".
// Used in messages.
std::string format_decimal(double value);

// A non-negative integer.
void append_uint(std::string& out, std::uint64_t value);

}  // namespace corvanth::pdf
