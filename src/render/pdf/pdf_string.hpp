// PDF strings: names, text strings (UTF-16BE with a byte order mark, as hex),
// literal strings with escapes, and the UTF-16 code units of ToUnicode maps.
#pragma once

#include <string>
#include <string_view>

namespace corvanth::pdf {

// Appends the UTF-16BE code units of UTF-8 `text` as upper-case hex digits
// (invalid bytes as U+FFFD), without a byte order mark.
void append_utf16_hex(std::string& out, std::string_view text);

// A text string: "(...)" with escapes when every character is printable
// ASCII, else "<FEFF...>" in UTF-16BE.
void append_text_string(std::string& out, std::string_view text);

// A name object's characters after the "/": regular characters kept, the
// rest written as #xx.
void append_name(std::string& out, std::string_view name);

}  // namespace corvanth::pdf
