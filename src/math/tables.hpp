// The fixed vocabulary of the math engine: command names and what each one
// stands for, the atom class of plain characters, the styled alphabets with
// their exceptions, delimiter names and the characters the "sans" set draws
// from the body face. Plain constant data with small lookups; names are
// matched exactly and case-sensitively (a name is the ASCII letters after the
// backslash, or the single character after it, UTF-8 encoded).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace corvanth::math {

enum class AtomClass : std::uint8_t { Ord = 0, Op = 1, Bin = 2, Rel = 3, Open = 4, Close = 5, Punct = 6, Inner = 7 };

// Alphabet codes.
enum Alphabet : int {
    kDefault = 0, kRoman = 1, kBold = 2, kItalic = 3, kBoldItalic = 4, kDoubleStruck = 5,
    kScript = 6, kFraktur = 7, kSansSerif = 8, kSansSerifBold = 9, kMonospace = 10,
};

// Limits of an item: 0 \nolimits, 1 \limits, 2 not specified.
inline constexpr std::uint8_t kNoLimits = 0, kLimits = 1, kLimitsUnset = 2;

struct Symbol {
    char32_t character;
    AtomClass atom_class;
};

// A symbol command (\alpha, \pm, \to, \langle, \ldots, ...).
std::optional<Symbol> find_symbol(std::string_view name);
// A large operator (\sum, \int, ...): its character.
std::optional<char32_t> find_large_operator(std::string_view name);
// An operator name set upright (\sin, \lim, ...).
bool is_operator_name(std::string_view name);
// An explicit space (\, \: \; \! "\ " \quad \qquad): its factor of the size.
std::optional<float> find_space(std::string_view name);
// An alphabet command (\mathrm ... \mathtt): its alphabet code.
std::optional<int> find_alphabet(std::string_view name);

// The limits an atom of this character has: 0 for the integral signs
// U+222B to U+2230, 2 for every other character.
std::uint8_t default_limits(char32_t c);

// The class of a plain character in a math list.
AtomClass plain_char_class(char32_t c);

// Latin A-Z a-z, Greek U+0391-U+03A9 and U+03B1-U+03C9, and the six variant
// Greek letters.
bool is_math_letter(char32_t c);
// The punctuation and operators the "sans" set draws upright from the body face.
bool is_body_symbol(char32_t c);

std::optional<char32_t> bb_exc(char32_t c);
std::optional<char32_t> script_exc(char32_t c);
std::optional<char32_t> fraktur_exc(char32_t c);

// The character's code point in an alphabet (unchanged when the alphabet
// does not map it; unknown alphabet codes change nothing).
char32_t styled_char(char32_t c, int alphabet);

struct Placement {
    char32_t code_point;
    bool try_symbol_face;  // unchanged by the alphabet and not a letter
};
Placement place_char(char32_t c, int alphabet);

// A delimiter written as one character: nothing for '.', else the
// character itself.
std::optional<char32_t> delimiter_char(char32_t c);
// A delimiter written as a command (name without the backslash): its
// character, or nothing for every name outside the table.
std::optional<char32_t> delimiter_command(std::string_view name);

// The spacing table entry between two classes (left, right): 0 none, 1 thin,
// 2 medium, 3 thick; negative entries apply only at level 0.
std::int8_t class_spacing(AtomClass left, AtomClass right);

}  // namespace corvanth::math
