// A string in its debug form for error messages: wrapped in double quotes,
// with quotes, backslashes and control characters escaped (\t, \r, \n, \0,
// others as \u{hex}).
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "utf8.hpp"

namespace corvanth {

inline std::string debug_quote(std::string_view text) {
    std::string out = "\"";
    for_each_utf8_char(text, [&](const Utf8Char& c) {
        switch (c.code_point) {
            case U'\t': out += "\\t"; return;
            case U'\r': out += "\\r"; return;
            case U'\n': out += "\\n"; return;
            case U'\0': out += "\\0"; return;
            case U'"': out += "\\\""; return;
            case U'\\': out += "\\\\"; return;
            default: break;
        }
        const char32_t cp = c.code_point;
        if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) {
            char escaped[16];
            std::snprintf(escaped, sizeof escaped, "\\u{%x}", unsigned(cp));
            out += escaped;
        } else if (cp == 0xFFFD) {
            out += "\xEF\xBF\xBD";  // also stands for bytes that were not UTF-8
        } else {
            out.append(text.substr(c.offset, c.length));
        }
    });
    out += '"';
    return out;
}

}  // namespace corvanth
