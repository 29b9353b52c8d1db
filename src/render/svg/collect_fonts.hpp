// The fonts an SVG document embeds: one @font-face rule per distinct font
// buffer, named in order of first use.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scene.hpp"

namespace corvanth::svg {

struct EmbeddedFont {
    const void* identity;  // the address of the font's shared byte buffer
    std::uint32_t index;   // the face, which tells faces of one collection apart
    std::string family;    // "CorvanthFont{i}"
};

using FontList = std::vector<EmbeddedFont>;

// Walks the tree depth first (runs of a text node in order) and, for every
// run whose font is not yet listed, appends it to `fonts` and its rule, with
// the whole font file in base64, to `css`. CSS cannot pick a face from a
// collection (browsers take the first), so a face of a collection is written
// as a font file of its own tables. A run without glyphs still counts.
void collect_fonts(const std::vector<Node>& nodes, FontList& fonts, std::string& css);

// The family of a listed font, or nullptr.
const std::string* find_font_family(const FontList& fonts, const FontData& font);

}  // namespace corvanth::svg
