// A string in its debug form for error messages: double-quoted, with quotes,
// backslashes, control and invisible formatting characters escaped, so a
// message never carries a raw control character or hides what was passed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace corvanth {

namespace detail {

// Decodes one UTF-8 sequence at text[i]; malformed bytes come back one at a
// time as themselves (the caller escapes them).
inline char32_t next_code_point(std::string_view text, std::size_t& i, bool& malformed) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3
                                       : (lead >> 3) == 0x1E ? 4 : 0;
    malformed = length == 0 || i + length > text.size();
    char32_t cp = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    for (std::size_t k = 1; !malformed && k < length; ++k) {
        const auto cont = static_cast<unsigned char>(text[i + k]);
        if ((cont >> 6) != 0x2) malformed = true;
        cp = (cp << 6) | (cont & 0x3F);
    }
    if (malformed) {
        ++i;
        return lead;
    }
    i += length;
    return cp;
}

// Characters that print as nothing or move the cursor: controls, the soft
// hyphen, zero-width and bidirectional formatting marks, the byte order mark.
inline bool is_invisible(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xAD || c == 0x61C || c == 0x180E ||
           (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB);
}

}  // namespace detail

inline std::string debug_quote(std::string_view text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t start = i;
        bool malformed = false;
        const char32_t c = detail::next_code_point(text, i, malformed);
        char escaped[16];
        if (malformed) {
            std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned>(c));
            out += escaped;
        } else if (c == '"') {
            out += "\\\"";
        } else if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == 0) {
            out += "\\0";
        } else if (detail::is_invisible(c)) {
            std::snprintf(escaped, sizeof escaped, "\\u{%x}", static_cast<unsigned>(c));
            out += escaped;
        } else {
            out.append(text.substr(start, i - start));
        }
    }
    out += '"';
    return out;
}

}  // namespace corvanth
