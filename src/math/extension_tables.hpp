// The vocabulary beyond the documented tables, for labels written for other
// TeX-like tools: more symbol names, more explicit spaces, the old-style font
// switches and \boldsymbol's alphabet. Names here are looked up only after
// every documented table has missed, so no documented name changes meaning.
#pragma once

#include <optional>
#include <string_view>

#include "tables.hpp"

namespace corvanth::math {

// A symbol command of the extension: one character as an atom of a class.
std::optional<Symbol> find_extension_symbol(std::string_view name);
// \thinspace, \enspace, \> : the factor of the size.
std::optional<float> find_extension_space(std::string_view name);
// \rm \it \bf \sf \tt \cal: the alphabet they switch to for the rest of the group.
std::optional<int> find_font_switch(std::string_view name);

// The alphabet code of \boldsymbol. It is no code of the documented
// alphabets, which styled_char leaves alone: the glyph boxes map it with
// bold_symbol_char.
inline constexpr int kBoldSymbol = 64;

// \boldsymbol: Latin letters bold italic, lowercase and variant Greek bold
// italic, capital Greek bold upright (capitals stay upright in math, as
// without the command), digits bold; everything else unchanged, as \mathbf.
char32_t bold_symbol_char(char32_t c);

}  // namespace corvanth::math
