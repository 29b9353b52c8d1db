/*
 * Assigns each (glyph, text) pair a two-byte code: the glyph id for the first text seen, and, in
 * remappable fonts, a fresh code counting up from the glyph count for each later distinct text.
 */
#include "pdf_glyph_codes.hpp"

namespace corvanth::pdf {

GlyphCodes::GlyphCodes(std::uint32_t glyph_count, bool remappable)
    : first_free_(glyph_count), next_(glyph_count), remappable_(remappable) {}

std::optional<std::uint16_t> GlyphCodes::code(std::uint16_t glyph, std::string_view text) {
    auto [own, inserted] = uses_.try_emplace(glyph, Use{glyph, std::string(text)});
    // Repeating the first text reuses the glyph's own code.
    if (inserted || own->second.text == text) return glyph;
    if (!remappable_) return std::nullopt;
    const auto key = std::make_pair(glyph, std::string(text));
    if (const auto it = further_.find(key); it != further_.end()) return it->second;
    if (next_ > 0xFFFF) return std::nullopt;  // two-byte codes are used up
    const auto code = static_cast<std::uint16_t>(next_++);
    further_.emplace(key, code);
    uses_.emplace(code, Use{glyph, std::string(text)});
    return code;
}

}  // namespace corvanth::pdf
