// UTF-8 decoding with byte offsets, for walking text one character at a time.
// Invalid bytes decode as U+FFFD one byte at a time, so any input is walked to
// its end (text from Python is always valid; internal callers may not be).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace corvanth {

struct Utf8Char {
    char32_t code_point = 0;
    std::size_t offset = 0;  // byte offset of the character's first byte
    std::size_t length = 0;  // its length in bytes, 1 to 4
};

// Decodes the character starting at `offset` (which must be < text.size()).
inline Utf8Char decode_utf8_at(std::string_view text, std::size_t offset) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(offset);
    const std::size_t left = text.size() - offset;
    Utf8Char invalid{0xFFFD, offset, 1};
    if (lead < 0x80) return {lead, offset, 1};
    std::size_t length;
    char32_t cp;
    char32_t minimum;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, cp = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, cp = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, cp = lead & 0x07, minimum = 0x10000;
    } else {
        return invalid;
    }
    if (left < length) return invalid;
    for (std::size_t i = 1; i < length; ++i) {
        const std::uint8_t next = byte(offset + i);
        if ((next & 0xC0) != 0x80) return invalid;
        cp = (cp << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not characters.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return invalid;
    return {cp, offset, length};
}

// Calls visit(Utf8Char) for every character of text in order.
template <typename Visit>
void for_each_utf8_char(std::string_view text, Visit&& visit) {
    for (std::size_t offset = 0; offset < text.size();) {
        const Utf8Char c = decode_utf8_at(text, offset);
        visit(c);
        offset += c.length;
    }
}

}  // namespace corvanth

namespace corvanth {

// Appends c as UTF-8 (a value that is not a character as U+FFFD).
inline void append_utf8(std::string& out, char32_t c) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c < 0x80) {
        out.push_back(char(c));
    } else if (c < 0x800) {
        out.push_back(char(0xC0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(char(0xE0 | (c >> 12)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (c >> 18)));
        out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}

}  // namespace corvanth
