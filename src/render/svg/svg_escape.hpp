// Text content of SVG elements: the four markup characters escaped, and the
// characters XML 1.0 cannot carry at all left out so that the document stays
// well-formed whatever a label holds.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace corvanth::svg {

// "&" -> "&amp;", "<" -> "&lt;", ">" -> "&gt;", '"' -> "&quot;". Every other
// character is copied unchanged (the apostrophe, tab, line feed and carriage
// return too) except U+0000-U+0008, U+000B, U+000C, U+000E-U+001F, U+FFFE and
// U+FFFF, which no XML 1.0 document may contain, even as a reference; and a
// byte that is not part of a UTF-8 character, which is written as U+FFFD
// (the one character the text layer decodes it as).
void append_escaped_text(std::string& out, std::string_view text);

// The length in bytes of the character starting at byte `i` of UTF-8 text
// when append_escaped_text leaves it out, else 0.
std::size_t dropped_length_at(std::string_view text, std::size_t i);

}  // namespace corvanth::svg
