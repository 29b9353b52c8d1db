// A line of text cut into items that one shaping call can take: one face,
// one bidi level (so one direction) and one script each, laid out in visual
// order.
#pragma once

#include <hb.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "utf8.hpp"

namespace corvanth {

struct TextItem {
    std::size_t begin = 0, end = 0;  // byte range in the text
    std::size_t face = 0;            // 0 the primary face, k the k-th fallback
    std::uint8_t level = 0;          // bidi level: odd levels run right to left
    bool right_to_left() const { return (level & 1) != 0; }
};

// A character's script, and whether it is one of its own (not Common,
// Inherited or Unknown). ASCII is decided without a table look-up.
hb_script_t character_script(char32_t c);
bool is_real_script(hb_script_t script);

// The items of a line whose characters are `chars` (in order, as decoded
// from the text) drawn by the faces `faces` (one number per character), in
// the order they stand from left to right. The paragraph direction is that
// of the first strong character (left to right when there is none); levels
// follow the bidirectional algorithm only when the line needs it. Adjacent
// characters share an item when their face, level and script agree, where
// Common and Inherited characters take the script of the characters around
// them.
std::vector<TextItem> itemize(std::span<const Utf8Char> chars, std::span<const std::size_t> faces);

}  // namespace corvanth
