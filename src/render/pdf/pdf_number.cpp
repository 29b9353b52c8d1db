#include "pdf_number.hpp"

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
    const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const std::size_t e = text.find('e');
    std::string_view mantissa = text.substr(0, e);
    int exponent = 0;
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(),
                    exponent);
    if (!mantissa.empty() && mantissa.front() == '-') {
        out += '-';
        mantissa.remove_prefix(1);
    }
    std::string digits;
    for (const char ch : mantissa)
        if (ch != '.') digits += ch;
    // value = 0.digits * 10^(exponent + 1)
    const int point = exponent + 1;
    if (point <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-point), '0');
        out += digits;
    } else if (static_cast<std::size_t>(point) >= digits.size()) {
        out += digits;
        out.append(static_cast<std::size_t>(point) - digits.size(), '0');
    } else {
        out.append(digits, 0, static_cast<std::size_t>(point));
        out += '.';
        out.append(digits, static_cast<std::size_t>(point));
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
    append_shortest_fixed(out, value);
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
