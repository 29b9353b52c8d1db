// What text each glyph of a shaped run stands for, for the fonts' Unicode
// maps, and whether the run needs its own text as replacement text besides.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

namespace corvanth::pdf {

// One glyph of a run: its id, the bytes of the run's text it stands for,
// and its advance and offsets in ems (y up).
struct GlyphPlacement {
    std::uint16_t glyph = 0;
    std::uint32_t text_begin = 0, text_end = 0;
    double x_advance = 0, x_offset = 0, y_offset = 0;
};

struct GlyphTexts {
    std::vector<std::string_view> texts;  // one per glyph, a piece of the run's text
    // Extraction from the glyphs alone would not give the run's text: a
    // cluster whose glyphs cannot share out its characters, a text too
    // long for one Unicode map entry, a .notdef glyph, or a glyph drawn
    // again on top of itself. (A right-to-left run needs none: its glyphs
    // are in visual order, which extractors reorder by their own rules, and
    // poppler would reverse replacement text given in logical order.)
    bool needs_replacement = false;
};

// The texts of `glyphs` (in the shaper's visual order, each with the byte
// offset of its cluster in `text` as text_begin; text_end is not used, as
// it does not bound a cluster of a right-to-left run). A cluster runs from its offset to the
// next larger cluster offset of the run, or the end of the text. A cluster
// of one glyph gives it the whole cluster text; in a cluster of several,
// taken in logical order, each glyph after the first must be the font's
// own glyph (`nominal_glyph`, 0 when none) for a later character, and
// takes the text from there to the next glyph's character, the first
// glyph the text before; otherwise the first glyph takes the whole text
// and the others none.
GlyphTexts glyph_texts(std::string_view text, std::span<const GlyphPlacement> glyphs,
                       const std::function<std::uint32_t(char32_t)>& nominal_glyph);

}  // namespace corvanth::pdf
