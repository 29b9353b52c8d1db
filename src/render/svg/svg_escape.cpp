/*
 * Escapes text for SVG content in one pass. Runs of bytes needing no change are copied whole by
 * flush, and each escaped, replaced or dropped character ends a run. dropped_length_at decides
 * what XML forbids, and decode_utf8_at separates whole multibyte characters, copied untouched,
 * from stray bytes.
 */
#include "svg_escape.hpp"

#include "utf8.hpp"

namespace corvanth::svg {

namespace {

// U+FFFD in UTF-8: what a byte that starts no character is written as.
constexpr const char* kReplacementCharacter = "\xEF\xBF\xBD";

bool is_forbidden_control(unsigned char c) {
    // Tab, line feed and carriage return are the only C0 controls XML 1.0 allows.
    return c < 0x20 && c != '\t' && c != '\n' && c != '\r';
}

// U+FFFE and U+FFFF in UTF-8: EF BF BE and EF BF BF.
bool is_noncharacter_at(std::string_view text, std::size_t i) {
    // Masking off the low bit lets one test match both BE and BF as the third byte.
    return i + 2 < text.size() && static_cast<unsigned char>(text[i]) == 0xEF &&
           static_cast<unsigned char>(text[i + 1]) == 0xBF &&
           (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xBE;
}

}  // namespace

std::size_t dropped_length_at(std::string_view text, std::size_t i) {
    if (i >= text.size()) return 0;
    const auto c = static_cast<unsigned char>(text[i]);
    if (is_forbidden_control(c)) return 1;
    if (c == 0xEF && is_noncharacter_at(text, i)) return 3;
    return 0;
}

void append_escaped_text(std::string& out, std::string_view text) {
    // Runs of plain bytes are copied in one step.
    std::size_t plain_from = 0;
    auto flush = [&](std::size_t to) { out.append(text.data() + plain_from, to - plain_from); };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const char* replacement = nullptr;
        std::size_t skip = 0;
        switch (c) {
            case '&': replacement = "&amp;"; break;
            case '<': replacement = "&lt;"; break;
            case '>': replacement = "&gt;"; break;
            case '"': replacement = "&quot;"; break;
            default:
                if (c >= 0x80) {
                    const Utf8Char decoded = decode_utf8_at(text, i);
                    // A U+FFFD one byte long marks a byte that starts no character; a real U+FFFD
                    // in the text is three bytes long and is copied.
                    if (decoded.code_point == 0xFFFD && decoded.length == 1) {
                        replacement = kReplacementCharacter;
                    } else if ((skip = dropped_length_at(text, i)) == 0) {
                        i += decoded.length - 1;
                        continue;
                    }
                } else {
                    skip = dropped_length_at(text, i);
                }
        }
        if (!replacement && skip == 0) continue;
        flush(i);
        if (replacement) out += replacement;
        // Moves i to the dropped character's last byte, so the next run starts after it.
        if (skip > 0) i += skip - 1;
        plain_from = i + 1;
    }
    flush(text.size());
}

}  // namespace corvanth::svg
