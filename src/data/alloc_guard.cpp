/*
 * Refuses grid allocations above kGridByteLimit with a message naming the request and its size in
 * gigabytes.
 */
#include "alloc_guard.hpp"

#include <charconv>
#include <string>

namespace corvanth::data {

namespace {

// Gigabytes with one decimal, independent of the locale.
std::string gigabytes(double bytes) {
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, bytes / 1e9,
                                   std::chars_format::fixed, 1);
    // A value too long for 64 fixed-notation characters, such as 1e300 bytes, fails here and
    // prints as a question mark.
    if (end.ec != std::errc{}) return "?";
    return std::string(text, end.ptr);
}

}  // namespace

std::optional<Refusal> check_allocation(std::string_view label, std::string_view what,
                                        double bytes) {
    // Exactly 4e9 bytes still passes.
    if (!(bytes > kGridByteLimit)) return std::nullopt;
    std::string message(label);
    message += " would allocate ";
    message += what;
    message += " (" + gigabytes(bytes) + " GB, limit 4 GB); reduce the resolution or the bin count";
    return Refusal{RefusalKind::AllocationLimit, std::move(message)};
}

}  // namespace corvanth::data
