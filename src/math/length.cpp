// TeX lengths for \hspace and \genfrac's rule thickness.
#include <cmath>
#include <string_view>

#include "extension_constructions.hpp"

namespace corvanth::math {

namespace {

std::u32string_view trim_blanks(std::u32string_view text) {
    while (!text.empty() && text.front() == U' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == U' ') text.remove_suffix(1);
    return text;
}

}  // namespace

std::optional<float> parse_length(std::u32string_view written, const LengthUnits& units) {
    std::u32string_view text = trim_blanks(written);
    double sign = 1;
    if (!text.empty() && (text.front() == U'-' || text.front() == U'+')) {
        if (text.front() == U'-') sign = -1;
        text.remove_prefix(1);
    }
    double value = 0, scale = 1;
    bool digits = false, point = false;
    std::size_t p = 0;
    for (; p < text.size(); ++p) {
        const char32_t c = text[p];
        if (c >= U'0' && c <= U'9') {
            digits = true;
            if (point) {
                scale /= 10;
                value += double(c - U'0') * scale;
            } else {
                value = value * 10 + double(c - U'0');
            }
        } else if (c == U'.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!digits) return std::nullopt;
    const std::u32string_view unit = trim_blanks(text.substr(p));
    double factor = 0;
    if (unit.empty()) factor = units.plain_unit_points;
    else if (unit == U"em") factor = units.em;
    else if (unit == U"ex") factor = units.ex;
    else if (unit == U"pt") factor = 1;
    else if (unit == U"mu") factor = units.em / 18;
    else return std::nullopt;
    // A number too long for a float is not a length; a size that is not a
    // number gives a length that is not one either, as for the other spaces.
    if (!std::isfinite(float(value))) return std::nullopt;
    return float(sign * value * factor);
}

}  // namespace corvanth::math
