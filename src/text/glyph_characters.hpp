// The way back from glyphs to characters: which character of a face's
// character map draws a given glyph. A writer whose reader shapes text
// itself (SVG) can only show a glyph by writing such a character.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "scene.hpp"

namespace corvanth {

// For each glyph, the lowest character that the face's character map (as
// CharMap reads it) turns into that glyph, or 0 when none does (glyph 0
// always gets 0). Faces that do not parse map nothing.
std::vector<char32_t> characters_of_glyphs(const FontData& font,
                                           std::span<const std::uint16_t> glyphs);

}  // namespace corvanth
