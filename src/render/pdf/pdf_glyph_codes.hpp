// The character codes of one embedded font. A code shows one glyph and
// extracts as one text, so that the font's Unicode map is true for every
// use of the code. A glyph's first text takes the glyph's own id as its
// code; when the glyph stands for other text elsewhere (the .notdef glyph
// of every character no font has, a glyph shared by two spellings), a font
// whose codes may differ from its glyph ids gets a further code past its
// glyphs for that text.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace corvanth::pdf {

class GlyphCodes {
public:
    // Codes from `glyph_count` on are free for further codes when
    // `remappable` (a TrueType font, whose codes go through a CID-to-glyph
    // map); otherwise every code is its glyph id.
    GlyphCodes(std::uint32_t glyph_count, bool remappable);

    // The code that shows `glyph` and extracts as `text` (empty: as
    // nothing), or nullopt when no code can: the glyph's own code stands
    // for other text and no further code is available.
    std::optional<std::uint16_t> code(std::uint16_t glyph, std::string_view text);

    struct Use {
        std::uint16_t glyph = 0;
        std::string text;
    };
    // Every code in use, ascending.
    const std::map<std::uint16_t, Use>& uses() const { return uses_; }
    // Whether every code in use is its glyph id.
    bool identity() const { return next_ == first_free_; }

private:
    std::uint32_t first_free_, next_;
    bool remappable_;
    std::map<std::uint16_t, Use> uses_;
    std::map<std::pair<std::uint16_t, std::string>, std::uint16_t> further_;  // codes past the glyphs
};

}  // namespace corvanth::pdf
