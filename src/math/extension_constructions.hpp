// The constructions of the extension vocabulary: a rule under a box, the
// ring accent, a centred stack of rows (\substack), braces and arrows that
// stretch along a box or labels, and \middle delimiters grown to their
// \left ... \right group. Like the documented builders, each
// takes boxes the parser has laid out and returns one new box.
#pragma once

#include <optional>
#include <vector>

#include "box.hpp"
#include "faces.hpp"

namespace corvanth::math {

// \underline: the base with a filled rule below it, the under-bar gap under
// its depth, as thick as the under-bar rule, and the extra descender below.
Layout make_underline(const EngineFaces& faces, Layout&& base, float size);

// \mathring: a stroked ring above the base, 0.24 of the size tall.
Layout make_ring_accent(Layout&& base, float size);

// \substack: rows centred on the widest, the lower-limit gap between one
// row's depth and the next one's height, the stack centred on the math axis.
Layout make_substack(const EngineFaces& faces, std::vector<Layout>&& rows, float size);

// \overbrace, \underbrace: a horizontal brace as wide as the base, over or
// under it with the stretch stack's gap.
Layout make_brace(const EngineFaces& faces, Layout&& base, bool over, float size);
// \overrightarrow, \overleftarrow: an arrow as long as the base, over it.
Layout make_over_arrow(const EngineFaces& faces, Layout&& base, bool right, float size);
// \xrightarrow, \xleftarrow: an arrow on the math axis reaching past its
// labels (either may be absent) by 7/18 em at each end, never shorter than
// the plain arrow; the labels above and below with the stretch stack's
// shifts and gaps.
Layout make_labelled_arrow(const EngineFaces& faces, std::optional<Layout> above,
                           std::optional<Layout> below, bool right, float size);

// Items marked as \middle delimiters get the size variant the \left ...
// \right pair around the other items takes; returns that pair's target
// height, or nothing when no item is marked (the list is left alone).
std::optional<float> grow_middle_delimiters(const EngineFaces& faces, std::vector<Item>& items,
                                            float size);

// \color: each item from a switch's index on takes the latest switch's
// colour where it has no colour yet.
struct ColourSwitch {
    std::size_t first_item;
    Color color;
};
void apply_colour_switches(std::vector<Item>& items, const std::vector<ColourSwitch>& switches);

// A TeX length: a decimal number with an optional sign, then optionally one
// of the units em, ex, pt or mu (18 mu to the em). A number without a unit is
// in `plain_unit_points`. Nothing for any other text.
struct LengthUnits {
    float em;
    float ex;
    float plain_unit_points;
};
std::optional<float> parse_length(std::u32string_view written, const LengthUnits& units);

}  // namespace corvanth::math
