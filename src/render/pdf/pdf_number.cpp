#include "pdf_number.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace corvanth::pdf {

namespace {

// The shortest digits that read back as `value` (from the scientific form,
// which is shortest), laid out in fixed notation: a large integral value is
// its digits followed by zeros, not the exact binary expansion that the
// fixed form of to_chars prints.
template <typename Float>
void append_shortest_fixed(std::string& out, Float value) {
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const char* p = buffer;
    const char* const end = result.ptr;
    if (*p == '-') {
        out += '-';
        ++p;
    }
    // "d[.ddd]e[+-]xx": at most 17 significant digits.
    char digits[24];
    std::size_t count = 0;
    for (; p < end && *p != 'e'; ++p)
        if (*p != '.') digits[count++] = *p;
    int exponent = 0;
    if (p < end) {
        ++p;
        if (*p == '+') ++p;
        std::from_chars(p, end, exponent);
    }
    // value = 0.digits * 10^(exponent + 1)
    const int point = exponent + 1;
    if (point <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-point), '0');
        out.append(digits, count);
    } else if (static_cast<std::size_t>(point) >= count) {
        out.append(digits, count);
        out.append(static_cast<std::size_t>(point) - count, '0');
    } else {
        out.append(digits, static_cast<std::size_t>(point));
        out += '.';
        out.append(digits + point, count - static_cast<std::size_t>(point));
    }
}

}  // namespace

void append_real(std::string& out, float value) {
    if (!std::isfinite(value)) {
        out += '0';
        return;
    }
    if (value == 0.0f) {  // "-0" would be a valid real too, but "0" is what readers expect
        out += '0';
        return;
    }
    append_shortest_fixed(out, std::clamp(value, -kLargestReal, kLargestReal));
}

std::string format_decimal(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    std::string out;
    if (value == 0.0) return std::signbit(value) ? "-0" : "0";
    append_shortest_fixed(out, value);
    return out;
}

void append_uint(std::string& out, std::uint64_t value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

}  // namespace corvanth::pdf
