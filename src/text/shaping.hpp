// Text into positioned glyphs: one face per run, and the split of a string
// among a primary face and its fallback faces.
#pragma once

#include <string_view>
#include <vector>

#include "scene.hpp"

namespace corvanth {

// Characters that no shaping call looks up in a face: whitespace (U+0009 to
// U+000D, U+0020, U+0085, U+00A0, U+1680, U+2000 to U+200A, U+2028, U+2029,
// U+202F, U+205F, U+3000) and controls (U+0000 to U+001F, U+007F to U+009F).
bool is_whitespace_or_control(char32_t c);

// Characters that take the face of the character before them instead of
// being looked up: whitespace, controls and the direction controls and
// marks, which draw nothing.
bool takes_previous_face(char32_t c);

// The direction one run is shaped in: that of its script (left to right when
// it has none), or one the bidirectional algorithm has resolved.
enum class TextDirection { FromScript, LeftToRight, RightToLeft };

// One run of text in one face at `size` points: glyphs in visual order, x and
// y in points from the run's origin with y down, clusters as byte offsets in
// `text`. The script comes from the text (its first character that is not
// Common or Inherited); the language is left unset, so the result never
// depends on the process locale. A right-to-left run mirrors its brackets.
// Throws std::runtime_error("invalid font data") when the face does not parse.
GlyphRun shape_text(const FontData& font, std::string_view text, float size,
                    TextDirection direction = TextDirection::FromScript);

// The same with the font's face already parsed (from parsed_face(font)),
// which saves a look-up in the face cache.
struct ParsedFace;
GlyphRun shape_text(const ParsedFace& face, const FontData& font, std::string_view text, float size,
                    TextDirection direction);

// The distinct characters of text, in order of first appearance, that the
// face has no glyph for (never whitespace, controls or direction controls).
// All of them when the face does not parse.
std::vector<char32_t> missing_glyphs(const FontData& font, std::string_view text);

// Runs whose glyph x positions continue one another from 0, in visual order:
// one run in the primary face when it has every character and the text is
// left to right in one script; otherwise one run per stretch of characters
// that the same face (the primary, or the first fallback that has it) draws
// at the same bidi level in the same script. Always at least one run.
std::vector<GlyphRun> shape_with_fallback(const FontData& primary,
                                          const std::vector<FontData>& fallbacks, float size,
                                          std::string_view text);

// The characters that the primary face lacks and every fallback face lacks
// too (never the invisible direction controls).
std::vector<char32_t> missing_in_chain(const FontData& primary, const std::vector<FontData>& fallbacks,
                                       std::string_view text);

// The sum of the run's advances, starting from negative zero (so an empty
// run measures -0.0).
float total_advance(const GlyphRun& run);

}  // namespace corvanth
