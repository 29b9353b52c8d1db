/*
 * Encodes text and names in PDF string syntax. append_text_string keeps printable ASCII as an
 * escaped literal string. Any other text falls back to the UTF-16 hex form, which append_utf16_hex
 * also supplies to ToUnicode maps.
 */
#include "pdf_string.hpp"

#include <cstdint>

#include "utf8.hpp"

namespace corvanth::pdf {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

void append_hex16(std::string& out, std::uint32_t unit) {
    out += kHex[(unit >> 12) & 15];
    out += kHex[(unit >> 8) & 15];
    out += kHex[(unit >> 4) & 15];
    out += kHex[unit & 15];
}

}  // namespace

void append_utf16_hex(std::string& out, std::string_view text) {
    for_each_utf8_char(text, [&](const Utf8Char& c) {
        const char32_t cp = c.code_point;
        if (cp < 0x10000) {
            append_hex16(out, cp);
        } else {
            // A code point above the Basic Multilingual Plane becomes a surrogate pair: U+1F600
            // gives v = 0xF600, so the units are D83D then DE00.
            const char32_t v = cp - 0x10000;
            append_hex16(out, 0xD800 + (v >> 10));
            append_hex16(out, 0xDC00 + (v & 0x3FF));
        }
    });
}

void append_text_string(std::string& out, std::string_view text) {
    bool plain = true;
    for (const char ch : text)
        if (ch < 0x20 || ch > 0x7E) plain = false;
    if (plain) {
        out += '(';
        for (const char ch : text) {
            if (ch == '(' || ch == ')' || ch == '\\') out += '\\';
            out += ch;
        }
        out += ')';
        return;
    }
    out += "<FEFF";
    append_utf16_hex(out, text);
    out += '>';
}

void append_name(std::string& out, std::string_view name) {
    for (const char ch : name) {
        const auto byte = static_cast<unsigned char>(ch);
        // Any byte outside 0x21..0x7E, the delimiters and # itself become #xx; a space, for
        // example, becomes #20.
        const bool regular = byte > 0x20 && byte < 0x7F && ch != '#' && ch != '/' && ch != '%' &&
                             ch != '(' && ch != ')' && ch != '<' && ch != '>' && ch != '[' &&
                             ch != ']' && ch != '{' && ch != '}';
        if (regular) {
            out += ch;
        } else {
            out += '#';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
    }
}

}  // namespace corvanth::pdf
