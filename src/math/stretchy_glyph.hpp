// A glyph of one face grown along an axis (a delimiter, radical sign, large
// operator, brace or arrow), measured and drawn as one glyph: the nominal
// glyph as text, a ready-made size variant as its outline (it has no
// character of its own), an assembly as one run of its parts that stands
// for the character once.
#pragma once

#include <cstdint>

#include "box.hpp"
#include "math_font.hpp"

namespace corvanth::math {

struct Stretchy {
    const MathFont* face = nullptr;
    char32_t character = 0;
    std::uint32_t nominal = 0;  // the character's own glyph in the face
    StretchAxis axis = StretchAxis::Vertical;
    StretchedGlyph glyph;
    GlyphBounds ink;    // points, y up, from the glyph's origin
    float advance = 0;  // horizontal advance, points

    bool assembled() const { return !glyph.parts.empty(); }
    bool nominal_drawn() const { return !assembled() && glyph.glyph == nominal; }
    // The italic correction of what is drawn.
    float italic(float size) const;
};

// The nominal glyph as it is.
Stretchy unstretched(const MathFont& face, char32_t c, std::uint32_t nominal, float size);
// `nominal` grown to `target` points along the axis (MathFont::stretch).
// A vertical assembly rises from the origin and is as wide as its widest
// part; a horizontal one runs right from the origin and is as wide as it is
// long.
Stretchy make_stretchy(const MathFont& face, char32_t c, std::uint32_t nominal, StretchAxis axis,
                       float size, float target);

// The draw with the glyph's origin at (dx, dy) in box coordinates.
Draw stretchy_draw(const Stretchy& stretchy, float size, float dx, float dy);

}  // namespace corvanth::math
