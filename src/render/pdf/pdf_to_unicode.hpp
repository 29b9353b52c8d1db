// The ToUnicode map of an embedded font: a CMap from character codes to the
// UTF-16 text each code extracts as.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvanth::pdf {

// The longest text one entry may carry, in UTF-16 code units. The format
// allows 512 bytes, but MuPDF ignores a mapping of more than eight units,
// so a longer text is carried by replacement text instead.
inline constexpr std::size_t kLongestUnicodeEntry = 8;

// How many UTF-16 code units `text` (UTF-8) takes.
std::size_t utf16_length(std::string_view text);

// The CMap for (code, text) pairs in ascending code order, each text
// non-empty and at most kLongestUnicodeEntry units long.
std::string to_unicode_cmap(const std::vector<std::pair<std::uint16_t, std::string_view>>& map);

}  // namespace corvanth::pdf
