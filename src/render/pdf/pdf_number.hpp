// The number formats of PDF content and objects: reals as the shortest
// fixed-notation decimal that reads back the same 32-bit value (PDF has no
// exponent notation), locale-free.
#pragma once

#include <cstdint>
#include <string>

namespace corvanth::pdf {

// The largest magnitude of any number in a document. Integral values are
// written without a decimal point, and readers parse those as integers:
// qpdf rejects one beyond 64 bits and the classic limit is 32 bits, so the
// bound stays below 2^31. Far beyond any coordinate a figure needs (about
// 350 km), yet poppler, MuPDF and Ghostscript draw coordinates, widths,
// dashes, transforms and font sizes of this size without complaint
// (Ghostscript refuses dash entries from about 1e23 on).
inline constexpr float kLargestReal = 1e9f;

// The largest page side in points. Ghostscript refuses pages whose side
// exceeds 2^19 pt (about 524,000) and poppler and MuPDF need seconds to
// open pages of millions of points even at 1 dpi; 200,000 pt (70 m) keeps
// a margin below the first and leaves every real figure untouched.
inline constexpr float kLargestPageSide = 200000.0f;

// The smallest page side in points: Ghostscript reads a side near the
// smallest 32-bit float (about 1e-38) as 0 and refuses the page. A
// millionth of a point is far from both that and anything visible.
inline constexpr float kSmallestPageSide = 1e-6f;

// Finite values only: callers never hand a PDF a non-finite number (nodes
// with non-finite geometry draw nothing). So that the file stays
// well-formed whatever slips through, a non-finite value writes 0 and a
// magnitude above kLargestReal writes that bound with its sign.
void append_real(std::string& out, float value);

// The shortest decimal that reads back the same 64-bit value, in fixed
// notation, without a decimal point when integral; "NaN", "inf", "-inf".
// Used in messages.
std::string format_decimal(double value);

// A non-negative integer.
void append_uint(std::string& out, std::uint64_t value);

}  // namespace corvanth::pdf
