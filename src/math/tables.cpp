// Lookups over the math engine's fixed vocabulary: binary searches over the
// sorted command tables, and the per-character rules of the styled alphabets.
#include "tables.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <stdexcept>

#include "table_data.hpp"

namespace corvanth::math {

namespace {

using table_data::find_by_name;

// Pairs a plain letter with the code point that replaces it in one alphabet, taking precedence
// over the range arithmetic.
struct Exception {
    char32_t letter;
    char32_t styled;
};

// Letters whose styled form Unicode had already encoded in Letterlike
// Symbols; their places in the Mathematical Alphanumeric block are holes.
constexpr std::array<Exception, 7> kDoubleStruckExceptions{{
    {U'C', 0x2102}, {U'H', 0x210D}, {U'N', 0x2115}, {U'P', 0x2119},
    {U'Q', 0x211A}, {U'R', 0x211D}, {U'Z', 0x2124},
}};
// The script table includes lowercase e, g and o as well as capitals.
constexpr std::array<Exception, 11> kScriptExceptions{{
    {U'B', 0x212C}, {U'E', 0x2130}, {U'F', 0x2131}, {U'H', 0x210B}, {U'I', 0x2110}, {U'L', 0x2112},
    {U'M', 0x2133}, {U'R', 0x211B}, {U'e', 0x212F}, {U'g', 0x210A}, {U'o', 0x2134},
}};
constexpr std::array<Exception, 5> kFrakturExceptions{{
    {U'C', 0x212D}, {U'H', 0x210C}, {U'I', 0x2111}, {U'R', 0x211C}, {U'Z', 0x2128},
}};
// This one entry serves both the default and the italic rows, so h is redirected in both.
constexpr std::array<Exception, 1> kItalicExceptions{{{U'h', 0x210E}}};

// A linear scan, since no table has more than eleven entries. An empty span, as for alphabets
// without exceptions, returns nothing at once.
std::optional<char32_t> find_exception(std::span<const Exception> table, char32_t c) {
    for (const Exception& e : table) {
        if (e.letter == c) return e.styled;
    }
    return std::nullopt;
}

// Where an alphabet puts A, a, 0 and α; 0 leaves that range unchanged.
struct AlphabetRanges {
    // Each field is the code point where A, a, 0 or α lands, or kUnchanged.
    char32_t upper;
    char32_t lower;
    char32_t digit;
    char32_t greek;
    std::span<const Exception> exceptions;
};

constexpr char32_t kUnchanged = 0;

// Indexed by alphabet code.
constexpr std::array<AlphabetRanges, 11> kAlphabetRanges{{
    {0x1D434, 0x1D44E, kUnchanged, 0x1D6FC, kItalicExceptions},     // default
    {kUnchanged, kUnchanged, kUnchanged, kUnchanged, {}},           // roman
    {0x1D400, 0x1D41A, 0x1D7CE, kUnchanged, {}},                    // bold
    {0x1D434, 0x1D44E, kUnchanged, 0x1D6FC, kItalicExceptions},     // italic
    {0x1D468, 0x1D482, kUnchanged, kUnchanged, {}},                 // bold italic
    {0x1D538, 0x1D552, 0x1D7D8, kUnchanged, kDoubleStruckExceptions},  // double-struck
    {0x1D49C, 0x1D4B6, kUnchanged, kUnchanged, kScriptExceptions},  // script
    {0x1D504, 0x1D51E, kUnchanged, kUnchanged, kFrakturExceptions}, // fraktur
    {0x1D5A0, 0x1D5BA, 0x1D7E2, kUnchanged, {}},                    // sans-serif
    {0x1D5D4, 0x1D5EE, 0x1D7EC, kUnchanged, {}},                    // sans-serif bold
    {0x1D670, 0x1D68A, 0x1D7F6, kUnchanged, {}},                    // monospace
}};
// Rows are indexed by alphabet code, so they must follow the enum order, and adding a code without
// adding a row fails this assert.
static_assert(kAlphabetRanges.size() == kMonospace + 1);

// c's place in a range starting at start, or c itself when the alphabet
// leaves the range alone.
constexpr char32_t shift(char32_t c, char32_t first, char32_t start) {
    // Callers pass only c with first <= c, so the unsigned difference never wraps. For example,
    // bold C gives 0x1D400 + 2 = 0x1D402.
    return start == kUnchanged ? c : start + (c - first);
}

// Built and sorted in a constant-evaluated lambda so the lookup below can use binary_search.
constexpr auto kBodySymbols = [] {
    // Sized by its contents, so no zero can pad it.
    auto symbols = std::to_array<char32_t>({
        U'!', U'%', U'\'', U'(', U')', U'+', U',', U'.', U'/', U':',
        U';', U'<', U'=', U'>', U'?', U'[', U'\\', U']', U'|',
        0x00AC, 0x00B0, 0x00B1, 0x00B7, 0x00D7, 0x00F7, 0x2026, 0x2032, 0x2033, 0x2190,
        0x2192, 0x2194, 0x2202, 0x2212, 0x221E, 0x2248, 0x2260, 0x2261, 0x2264, 0x2265,
    });
    std::sort(symbols.begin(), symbols.end());
    return symbols;
}();
// On the sorted array, equal neighbours would mean a symbol was listed twice, which fails the
// build.
static_assert(std::adjacent_find(kBodySymbols.begin(), kBodySymbols.end()) == kBodySymbols.end());

// Rows are the class on the left, columns the class on the right, in
// AtomClass order: Ord Op Bin Rel Open Close Punct Inner.
constexpr std::array<std::int8_t, 64> kClassSpacing{
    0,  1,  -2, -3, 0,  0,  0,  -1,  // Ord
    1,  1,  0,  -3, 0,  0,  0,  -1,  // Op
    -2, -2, 0,  0,  -2, 0,  0,  -2,  // Bin
    -3, -3, 0,  0,  -3, 0,  0,  -3,  // Rel
    0,  0,  0,  0,  0,  0,  0,  0,   // Open
    0,  1,  -2, -3, 0,  0,  0,  -1,  // Close
    -1, -1, 0,  -1, -1, -1, -1, -1,  // Punct
    -1, 1,  -2, -3, -1, 0,  -1, -1,  // Inner
};

}  // namespace

// Each lookup below is a binary search over its table_data table and returns nothing for an
// unknown name.
std::optional<Symbol> find_symbol(std::string_view name) {
    const auto* e = find_by_name(table_data::kSymbols, name);
    if (e == nullptr) return std::nullopt;
    return Symbol{e->character, e->atom_class};
}

std::optional<char32_t> find_large_operator(std::string_view name) {
    const auto* e = find_by_name(table_data::kLargeOperators, name);
    if (e == nullptr) return std::nullopt;
    return e->character;
}

bool is_operator_name(std::string_view name) {
    return find_by_name(table_data::kOperatorNames, name) != nullptr;
}

std::optional<float> find_space(std::string_view name) {
    const auto* e = find_by_name(table_data::kSpaces, name);
    if (e == nullptr) return std::nullopt;
    return e->factor;
}

std::optional<int> find_alphabet(std::string_view name) {
    const auto* e = find_by_name(table_data::kAlphabets, name);
    if (e == nullptr) return std::nullopt;
    return e->alphabet;
}

// The test is inclusive, so six characters take kNoLimits; every other character gets
// kLimitsUnset, which leaves the choice to the caller.
std::uint8_t default_limits(char32_t c) {
    return (c >= 0x222B && c <= 0x2230) ? kNoLimits : kLimitsUnset;
}

AtomClass plain_char_class(char32_t c) {
    switch (c) {
        case U'(': case U'[': return AtomClass::Open;
        // '!' is classed Close, so it spaces like ')'. Only ASCII '-' counts as Bin here; U+2212
        // falls to Ord.
        case U')': case U']': case U'!': return AtomClass::Close;
        case U'+': case U'-': case U'*': return AtomClass::Bin;
        case U'<': case U'=': case U'>': return AtomClass::Rel;
        case U',': case U';': return AtomClass::Punct;
        default: return AtomClass::Ord;
    }
}

bool is_math_letter(char32_t c) {
    if ((c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z')) return true;
    // Lowercase final sigma U+03C2 lies inside the second range, so it counts as a letter.
    if ((c >= 0x0391 && c <= 0x03A9) || (c >= 0x03B1 && c <= 0x03C9)) return true;
    switch (c) {
        case 0x03D1: case 0x03D5: case 0x03D6: case 0x03F0: case 0x03F1: case 0x03F5: return true;
        default: return false;
    }
}

bool is_body_symbol(char32_t c) {
    // This is correct only because kBodySymbols was sorted when built.
    return std::binary_search(kBodySymbols.begin(), kBodySymbols.end(), c);
}

std::optional<char32_t> bb_exc(char32_t c) { return find_exception(kDoubleStruckExceptions, c); }
std::optional<char32_t> script_exc(char32_t c) { return find_exception(kScriptExceptions, c); }
std::optional<char32_t> fraktur_exc(char32_t c) { return find_exception(kFrakturExceptions, c); }

// Exceptions are checked before the ranges, because a shifted letter would land on a hole.
// Double-struck C gives 0x2102, while D gives 0x1D538 + 3. With the default alphabet, h gives
// 0x210E and x gives 0x1D465. Uppercase Greek and every other character pass through unchanged.
char32_t styled_char(char32_t c, int alphabet) {
    if (alphabet < 0 || alphabet >= static_cast<int>(kAlphabetRanges.size())) return c;
    const AlphabetRanges& r = kAlphabetRanges[static_cast<std::size_t>(alphabet)];
    if (const auto styled = find_exception(r.exceptions, c)) return *styled;
    if (c >= U'A' && c <= U'Z') return shift(c, U'A', r.upper);
    if (c >= U'a' && c <= U'z') return shift(c, U'a', r.lower);
    if (c >= U'0' && c <= U'9') return shift(c, U'0', r.digit);
    if (c >= 0x03B1 && c <= 0x03C9) return shift(c, 0x03B1, r.greek);
    return c;
}

Placement place_char(char32_t c, int alphabet) {
    const char32_t styled = styled_char(c, alphabet);
    // The flag is set only when styling left c alone and c is not a letter: '+' sets it in any
    // alphabet, but roman 'A' does not, being a letter.
    return Placement{styled, styled == c && !is_math_letter(c)};
}

std::optional<char32_t> delimiter_char(char32_t c) {
    // '.' means no delimiter. Every other character is returned without any check.
    if (c == U'.') return std::nullopt;
    return c;
}

std::optional<char32_t> delimiter_command(std::string_view name) {
    const auto* e = find_by_name(table_data::kDelimiterCommands, name);
    if (e == nullptr) return std::nullopt;
    return e->character;
}

// The table is row-major with eight columns. Ord against Bin reads index 0 * 8 + 2, which holds
// -2: medium space, applied only at level 0.
std::int8_t class_spacing(AtomClass left, AtomClass right) {
    const auto l = static_cast<std::size_t>(left), r = static_cast<std::size_t>(right);
    // A value cast into AtomClass from outside its eight classes would index past the table, so it
    // throws instead.
    if (l > 7 || r > 7) throw std::logic_error("class_spacing: not an atom class");
    return kClassSpacing[l * 8 + r];
}

}  // namespace corvanth::math
