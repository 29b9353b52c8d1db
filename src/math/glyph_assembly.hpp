// A stretchy glyph built from the parts of an OpenType GlyphAssembly: the
// extenders repeated as few times as reach the target length, every joint
// overlapping by one amount between the font's minConnectorOverlap and the
// shorter of its two connectors, as TeX and the MathML engines build their
// extensible glyphs. Lengths are font units along the stretch axis.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "math_table.hpp"

namespace corvanth::math {

// However long the target, an assembly places at most this many extender
// glyphs in all (its other parts once each): about 500 to 1,000 ems with
// the built-in fonts' extenders, taller than any page, and a few thousand
// glyphs at most however hostile the label.
inline constexpr std::size_t kMaxRepeatedExtenders = 1000;

struct PlacedPart {
    std::size_t record = 0;  // the part's index in the assembly
    double offset = 0;       // of the part's origin from the assembly's start
};

struct PartLayout {
    std::vector<PlacedPart> parts;  // in the assembly's order
    double length = 0;              // from the first part's start to the last part's end
};

// The parts set to reach `target` (less only when the repeat cap or the
// font's numbers stop it; more when even no repeat is too long). A target
// that is not a number reaches for nothing; an assembly without parts gives
// no parts.
PartLayout lay_out_parts(std::span<const AssemblyPartRecord> parts, double min_overlap,
                         double target);

}  // namespace corvanth::math
