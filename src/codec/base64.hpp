// Base64 with the standard alphabet and "=" padding, no line breaks: the
// encoding of the data URLs the SVG writer embeds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace corvanth::codec {

// Characters the encoding of `length` bytes takes: 4 per started group of 3.
constexpr std::size_t base64_length(std::size_t length) { return (length + 2) / 3 * 4; }

// Appends the encoding of data[0, length) to `out`.
void append_base64(std::string& out, const std::uint8_t* data, std::size_t length);

}  // namespace corvanth::codec
