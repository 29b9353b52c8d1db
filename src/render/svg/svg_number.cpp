#include "svg_number.hpp"

#include <charconv>
#include <cmath>

namespace corvanth::svg {

namespace {

// Wide enough for the longest fixed-notation double: 309 integer digits,
// the point, three decimals and the sign.
constexpr std::size_t kFixedBuffer = 400;

bool append_non_finite(std::string& out, double value) {
    if (std::isnan(value)) {
        out += "NaN";
    } else if (std::isinf(value)) {
        out += value < 0 ? "-inf" : "inf";
    } else {
        return false;
    }
    return true;
}

// Below this |value * 1000| the product, its floor and fraction are exact
// enough for the quick path: the rounding error of the product is at most
// half an ulp, 2^-23, so a fraction farther than 2^-22 from one half rounds
// the same way as the exact value would.
constexpr double kQuickLimit = 2147483648.0;  // 2^31
constexpr double kTieMargin = 1.0 / 4194304.0;  // 2^-22

}  // namespace

void append_f3(std::string& out, double value) {
    if (append_non_finite(out, value)) return;
    const double scaled = std::fabs(value * 1000.0);
    if (scaled < kQuickLimit) {
        const double whole = std::floor(scaled);
        const double fraction = scaled - whole;
        if (std::fabs(fraction - 0.5) > kTieMargin) {
            const auto thousandths = static_cast<std::uint64_t>(whole) + (fraction > 0.5 ? 1 : 0);
            char buffer[32];
            char* end = buffer + sizeof buffer;
            char* p = end;
            std::uint64_t rest = thousandths;
            for (int digit = 0; digit < 3; ++digit) {
                *--p = char('0' + rest % 10);
                rest /= 10;
            }
            *--p = '.';
            do {
                *--p = char('0' + rest % 10);
                rest /= 10;
            } while (rest != 0);
            if (std::signbit(value)) *--p = '-';
            out.append(p, end);
            return;
        }
    }
    // Near a tie, or large: the exact conversion of the standard library.
    char buffer[kFixedBuffer];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                      std::chars_format::fixed, 3);
    out.append(buffer, result.ptr);
}

std::string format_f3(double value) {
    std::string out;
    append_f3(out, value);
    return out;
}

void append_shortest(std::string& out, double value) {
    if (append_non_finite(out, value)) return;
    char buffer[kFixedBuffer];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    out.append(buffer, result.ptr);
}

void append_shortest(std::string& out, float value) {
    if (append_non_finite(out, value)) return;
    char buffer[kFixedBuffer];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    out.append(buffer, result.ptr);
}

void append_hex_color(std::string& out, Color color) {
    constexpr char kDigits[] = "0123456789abcdef";
    const char text[7] = {'#',
                          kDigits[color.r >> 4], kDigits[color.r & 15],
                          kDigits[color.g >> 4], kDigits[color.g & 15],
                          kDigits[color.b >> 4], kDigits[color.b & 15]};
    out.append(text, sizeof text);
}

void append_opacity(std::string& out, std::uint8_t alpha) { append_f3(out, alpha / 255.0); }

}  // namespace corvanth::svg
