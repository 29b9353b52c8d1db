// One character into a one-glyph box, with the face each math font set
// draws it from; runs of upright letters and of \text.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "box.hpp"
#include "faces.hpp"

namespace corvanth::math {

// A run of one glyph at x 0 whose text is the character.
GlyphRun single_glyph_run(const MathFont& face, std::uint32_t glyph, float advance, float size,
                          char32_t c);

// The character from the math face, else the secondary math face, else
// glyph 0 (.notdef) of the math face.
Layout math_glyph_box(const EngineFaces& faces, char32_t c, float size);

// The character from one face; nothing when the face lacks it.
std::optional<Layout> plain_glyph_box(const MathFont& face, char32_t c, bool italic, float size);

// The character in an alphabet, from the face its math font set draws it with.
Layout styled_glyph_box(const EngineFaces& faces, char32_t c, int alphabet, float size);

// The characters as upright (roman) glyph boxes side by side.
Layout upright_run(const EngineFaces& faces, std::u32string_view text, float size);

// \text: the text shaped in the body face of the call's style, no fallback.
Layout text_run(const EngineFaces& faces, std::string_view text, float size);

// The font of a glyph-run draw of a face: the math font of the call shares
// its bytes with every run.
inline const MathFont& body_face(const EngineFaces& faces) {
    return *faces.body[std::size_t(faces.italic) + 2 * std::size_t(faces.bold)];
}

}  // namespace corvanth::math
