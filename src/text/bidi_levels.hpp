// The bidirectional algorithm's levels for one line of text, and the visual
// order they give. FriBidi resolves the levels (rules P2 to I2 and the
// parts of L1 it covers); the rest of L1 and the reordering of L2 are here,
// so the shaper can reorder whole runs rather than single characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace corvanth {

enum class ParagraphDirection { FirstStrong, LeftToRight, RightToLeft };

struct BidiLevels {
    std::uint8_t paragraph = 0;          // 0 left to right, 1 right to left
    std::vector<std::uint8_t> levels;    // one per character, after rule L1
    std::vector<bool> removed;           // the characters rule X9 takes out
};

// Whether a line of these characters can lay out otherwise than in logical
// order, left to right: it holds a right-to-left letter (bidi class R or AL)
// or an explicit direction control. Text without either needs no bidi pass.
bool needs_bidi(std::span<const char32_t> text);

// The same test for one character.
bool needs_bidi(char32_t c);

// The explicit direction controls and marks (embeddings, overrides, isolates,
// their terminators, LRM, RLM and ALM). They steer the levels and draw
// nothing.
bool is_bidi_control(char32_t c);

// The resolved levels of one line. A character that rule X9 removes takes
// the level of the character before it (the paragraph level when it comes
// first), so it never splits a run of equal levels. An allocation failure
// inside FriBidi throws std::bad_alloc.
BidiLevels resolve_bidi_levels(std::span<const char32_t> text, ParagraphDirection direction);

// Rule L2: the order in which items of these levels stand from left to
// right, as indices into `levels`. Linear in the number of items times the
// number of distinct odd levels crossed (at most 63 by the depth limit).
std::vector<std::size_t> visual_order(std::span<const std::uint8_t> levels);

}  // namespace corvanth
