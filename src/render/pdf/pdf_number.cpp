#include "pdf_number.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace corvanth::pdf {

namespace {

// The longest fixed-notation double: 309 integer digits, or a point and
// 340 fraction digits for the smallest subnormal, and a sign.
constexpr std::size_t kFixedBuffer = 400;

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
    char buffer[kFixedBuffer];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    out.append(buffer, result.ptr);
}

std::string format_decimal(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    char buffer[kFixedBuffer];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return std::string(buffer, result.ptr);
}

void append_uint(std::string& out, std::uint64_t value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

}  // namespace corvanth::pdf
