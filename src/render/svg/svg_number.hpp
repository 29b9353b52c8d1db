// The number formats of the SVG text: every number in a document is one of
// these. Locale-free; non-finite values are spelled "NaN", "inf", "-inf".
#pragma once

#include <cstdint>
#include <string>

#include "color.hpp"

namespace corvanth::svg {

// Fixed notation with three decimals, rounded from the exact binary value
// with ties to even; negative values (negative zero too) keep their sign.
// Coordinates, lengths, matrix entries and opacities.
void append_f3(std::string& out, double value);
std::string format_f3(double value);

// The shortest decimal that reads back as the same value, never in exponent
// notation, without a decimal point when integral. The page size is a
// 64-bit value, the font size a 32-bit one (shortest for 32 bits).
void append_shortest(std::string& out, double value);
void append_shortest(std::string& out, float value);

// "#rrggbb" in lowercase hexadecimal; alpha is never part of it.
void append_hex_color(std::string& out, Color color);

// alpha / 255 in F3.
void append_opacity(std::string& out, std::uint8_t alpha);

}  // namespace corvanth::svg
