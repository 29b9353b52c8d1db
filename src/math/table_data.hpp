// The command tables of the math engine as sorted constant arrays, so that
// lookups are a binary search and tests can walk whole tables. Entries are
// written in the order the vocabulary is documented and sorted when compiled.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "tables.hpp"

namespace corvanth::math::table_data {

// A symbol command's name without the backslash, its character and the atom class it enters a math
// list with. Several names share one character (lnot and neg), and one character can carry
// different classes under different names (ldots is Punct, dots is Inner; bot is Ord, perp is
// Rel), so lookups key on the name alone.
struct SymbolEntry {
    std::string_view name;
    char32_t character;
    AtomClass atom_class;
};

// A name standing for one character: large operators and delimiter commands.
struct CharEntry {
    // The name without the backslash, matched byte for byte.
    std::string_view name;
    char32_t character;
};

// factor is a multiple of the current size, not a length in points: at size 12, "," gives about 2
// and "!" about -2, so a negative factor narrows the gap.
struct SpaceEntry {
    std::string_view name;
    float factor;
};

// alphabet holds one of the Alphabet codes from tables.hpp, which tables.cpp uses as the row index
// into its alphabet range table.
struct AlphabetEntry {
    std::string_view name;
    int alphabet;
};

// The plain overload lets a table of bare names (kOperatorNames) use the same sort, check and
// search templates as the entry tables. For a string_view argument the non-template overload wins
// over the template, which reads entry.name.
constexpr std::string_view name_of(std::string_view name) { return name; }
template <class Entry>
constexpr std::string_view name_of(const Entry& entry) { return entry.name; }

// Takes the array by value and returns it sorted, so each table can be written in documented order
// and sorted during constant evaluation. This needs a constexpr std::sort. Equal names end up in
// no defined order, which strictly_sorted then rejects.
template <class Entry, std::size_t N>
constexpr std::array<Entry, N> sorted_by_name(std::array<Entry, N> entries) {
    // The ordering is std::string_view's byte comparison, so every capital ASCII letter sorts
    // before every lowercase one ("Pi" before "alpha").
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return name_of(a) < name_of(b); });
    return entries;
}

// Sorted with no name twice: what the binary search relies on.
template <class Entry, std::size_t N>
constexpr bool strictly_sorted(const std::array<Entry, N>& entries) {
    // A table of zero or one entries passes. Otherwise each neighbour pair must be strictly
    // ascending.
    for (std::size_t i = 1; i < N; ++i) {
        // A duplicate name fails here because a < a is false. Used in a static_assert, this stops
        // the build instead of letting lower_bound pick one of the two.
        if (!(name_of(entries[i - 1]) < name_of(entries[i]))) return false;
    }
    return true;
}

// The entry with exactly this name, or null. The parser asks once per
// command, so this stays a binary search over the sorted table.
template <class Entry, std::size_t N>
const Entry* find_by_name(const std::array<Entry, N>& table, std::string_view name) {
    // The comparator compares an entry with the bare name, so no entry has to be built to search.
    // lower_bound returns the first entry whose name is not less than name. Searching "inn" in
    // kSymbols passes "infty" and stops at "iota".
    const auto it = std::lower_bound(table.begin(), table.end(), name,
                                     [](const Entry& e, std::string_view n) { return name_of(e) < n; });
    // The landing spot only counts on an exact match: "inn" stops at "iota" and yields null, and
    // "PI" matches neither "Pi" nor "pi".
    if (it == table.end() || name_of(*it) != name) return nullptr;
    // The pointer is into table itself. For the namespace-scope tables below it stays valid for
    // the whole run.
    return &*it;
}

// The element count is deduced from the initializer. The source is grouped by class, and the group
// counts in the comments (76, 33, 58, 3, 3, 1, 4) sum to the 178 checked below. After sorting, the
// groups are interleaved by name.
inline constexpr auto kSymbols = sorted_by_name(std::array{
    // Ord (76)
    SymbolEntry{"lnot", 0x00AC, AtomClass::Ord},  // ¬
    SymbolEntry{"neg", 0x00AC, AtomClass::Ord},  // ¬
    SymbolEntry{"degree", 0x00B0, AtomClass::Ord},  // °
    SymbolEntry{"Gamma", 0x0393, AtomClass::Ord},  // Γ
    SymbolEntry{"Delta", 0x0394, AtomClass::Ord},  // Δ
    SymbolEntry{"Theta", 0x0398, AtomClass::Ord},  // Θ
    SymbolEntry{"Lambda", 0x039B, AtomClass::Ord},  // Λ
    SymbolEntry{"Xi", 0x039E, AtomClass::Ord},  // Ξ
    SymbolEntry{"Pi", 0x03A0, AtomClass::Ord},  // Π
    SymbolEntry{"Sigma", 0x03A3, AtomClass::Ord},  // Σ
    SymbolEntry{"Upsilon", 0x03A5, AtomClass::Ord},  // Υ
    SymbolEntry{"Phi", 0x03A6, AtomClass::Ord},  // Φ
    SymbolEntry{"Psi", 0x03A8, AtomClass::Ord},  // Ψ
    SymbolEntry{"Omega", 0x03A9, AtomClass::Ord},  // Ω
    SymbolEntry{"alpha", 0x03B1, AtomClass::Ord},  // α
    SymbolEntry{"beta", 0x03B2, AtomClass::Ord},  // β
    SymbolEntry{"gamma", 0x03B3, AtomClass::Ord},  // γ
    SymbolEntry{"delta", 0x03B4, AtomClass::Ord},  // δ
    SymbolEntry{"epsilon", 0x03B5, AtomClass::Ord},  // ε
    SymbolEntry{"varepsilon", 0x03B5, AtomClass::Ord},  // ε
    SymbolEntry{"zeta", 0x03B6, AtomClass::Ord},  // ζ
    SymbolEntry{"eta", 0x03B7, AtomClass::Ord},  // η
    SymbolEntry{"theta", 0x03B8, AtomClass::Ord},  // θ
    SymbolEntry{"iota", 0x03B9, AtomClass::Ord},  // ι
    SymbolEntry{"kappa", 0x03BA, AtomClass::Ord},  // κ
    SymbolEntry{"lambda", 0x03BB, AtomClass::Ord},  // λ
    SymbolEntry{"mu", 0x03BC, AtomClass::Ord},  // μ
    SymbolEntry{"nu", 0x03BD, AtomClass::Ord},  // ν
    SymbolEntry{"xi", 0x03BE, AtomClass::Ord},  // ξ
    SymbolEntry{"omicron", 0x03BF, AtomClass::Ord},  // ο
    SymbolEntry{"pi", 0x03C0, AtomClass::Ord},  // π
    SymbolEntry{"rho", 0x03C1, AtomClass::Ord},  // ρ
    SymbolEntry{"varsigma", 0x03C2, AtomClass::Ord},  // ς
    SymbolEntry{"sigma", 0x03C3, AtomClass::Ord},  // σ
    SymbolEntry{"tau", 0x03C4, AtomClass::Ord},  // τ
    SymbolEntry{"upsilon", 0x03C5, AtomClass::Ord},  // υ
    SymbolEntry{"phi", 0x03C6, AtomClass::Ord},  // φ
    SymbolEntry{"chi", 0x03C7, AtomClass::Ord},  // χ
    SymbolEntry{"psi", 0x03C8, AtomClass::Ord},  // ψ
    SymbolEntry{"omega", 0x03C9, AtomClass::Ord},  // ω
    SymbolEntry{"vartheta", 0x03D1, AtomClass::Ord},  // ϑ
    SymbolEntry{"varphi", 0x03D5, AtomClass::Ord},  // ϕ
    SymbolEntry{"varpi", 0x03D6, AtomClass::Ord},  // ϖ
    SymbolEntry{"varrho", 0x03F1, AtomClass::Ord},  // ϱ
    SymbolEntry{"prime", 0x2032, AtomClass::Ord},  // ′
    SymbolEntry{"hbar", 0x210F, AtomClass::Ord},  // ℏ
    SymbolEntry{"hslash", 0x210F, AtomClass::Ord},  // ℏ
    SymbolEntry{"Im", 0x2111, AtomClass::Ord},  // ℑ
    SymbolEntry{"ell", 0x2113, AtomClass::Ord},  // ℓ
    SymbolEntry{"wp", 0x2118, AtomClass::Ord},  // ℘
    SymbolEntry{"Re", 0x211C, AtomClass::Ord},  // ℜ
    SymbolEntry{"aleph", 0x2135, AtomClass::Ord},  // ℵ
    SymbolEntry{"beth", 0x2136, AtomClass::Ord},  // ℶ
    SymbolEntry{"forall", 0x2200, AtomClass::Ord},  // ∀
    SymbolEntry{"partial", 0x2202, AtomClass::Ord},  // ∂
    SymbolEntry{"exists", 0x2203, AtomClass::Ord},  // ∃
    SymbolEntry{"nexists", 0x2204, AtomClass::Ord},  // ∄
    SymbolEntry{"emptyset", 0x2205, AtomClass::Ord},  // ∅
    SymbolEntry{"varnothing", 0x2205, AtomClass::Ord},  // ∅
    SymbolEntry{"nabla", 0x2207, AtomClass::Ord},  // ∇
    SymbolEntry{"surd", 0x221A, AtomClass::Ord},  // √
    SymbolEntry{"infty", 0x221E, AtomClass::Ord},  // ∞
    SymbolEntry{"angle", 0x2220, AtomClass::Ord},  // ∠
    SymbolEntry{"measuredangle", 0x2221, AtomClass::Ord},  // ∡
    SymbolEntry{"top", 0x22A4, AtomClass::Ord},  // ⊤
    SymbolEntry{"bot", 0x22A5, AtomClass::Ord},  // ⊥
    SymbolEntry{"Box", 0x25A1, AtomClass::Ord},  // □
    SymbolEntry{"triangle", 0x25B3, AtomClass::Ord},  // △
    SymbolEntry{"spadesuit", 0x2660, AtomClass::Ord},  // ♠
    SymbolEntry{"heartsuit", 0x2661, AtomClass::Ord},  // ♡
    SymbolEntry{"diamondsuit", 0x2662, AtomClass::Ord},  // ♢
    SymbolEntry{"clubsuit", 0x2663, AtomClass::Ord},  // ♣
    SymbolEntry{"flat", 0x266D, AtomClass::Ord},  // ♭
    SymbolEntry{"natural", 0x266E, AtomClass::Ord},  // ♮
    SymbolEntry{"sharp", 0x266F, AtomClass::Ord},  // ♯
    SymbolEntry{"checkmark", 0x2713, AtomClass::Ord},  // ✓
    // Bin (33)
    SymbolEntry{"pm", 0x00B1, AtomClass::Bin},  // ±
    SymbolEntry{"times", 0x00D7, AtomClass::Bin},  // ×
    SymbolEntry{"div", 0x00F7, AtomClass::Bin},  // ÷
    SymbolEntry{"dagger", 0x2020, AtomClass::Bin},  // †
    SymbolEntry{"ddagger", 0x2021, AtomClass::Bin},  // ‡
    SymbolEntry{"mp", 0x2213, AtomClass::Bin},  // ∓
    SymbolEntry{"setminus", 0x2216, AtomClass::Bin},  // ∖
    SymbolEntry{"ast", 0x2217, AtomClass::Bin},  // ∗
    SymbolEntry{"circ", 0x2218, AtomClass::Bin},  // ∘
    SymbolEntry{"bullet", 0x2219, AtomClass::Bin},  // ∙
    SymbolEntry{"land", 0x2227, AtomClass::Bin},  // ∧
    SymbolEntry{"wedge", 0x2227, AtomClass::Bin},  // ∧
    SymbolEntry{"lor", 0x2228, AtomClass::Bin},  // ∨
    SymbolEntry{"vee", 0x2228, AtomClass::Bin},  // ∨
    SymbolEntry{"cap", 0x2229, AtomClass::Bin},  // ∩
    SymbolEntry{"cup", 0x222A, AtomClass::Bin},  // ∪
    SymbolEntry{"wr", 0x2240, AtomClass::Bin},  // ≀
    SymbolEntry{"uplus", 0x228E, AtomClass::Bin},  // ⊎
    SymbolEntry{"sqcap", 0x2293, AtomClass::Bin},  // ⊓
    SymbolEntry{"sqcup", 0x2294, AtomClass::Bin},  // ⊔
    SymbolEntry{"oplus", 0x2295, AtomClass::Bin},  // ⊕
    SymbolEntry{"ominus", 0x2296, AtomClass::Bin},  // ⊖
    SymbolEntry{"otimes", 0x2297, AtomClass::Bin},  // ⊗
    SymbolEntry{"oslash", 0x2298, AtomClass::Bin},  // ⊘
    SymbolEntry{"odot", 0x2299, AtomClass::Bin},  // ⊙
    SymbolEntry{"diamond", 0x22C4, AtomClass::Bin},  // ⋄
    SymbolEntry{"cdot", 0x22C5, AtomClass::Bin},  // ⋅
    SymbolEntry{"star", 0x22C6, AtomClass::Bin},  // ⋆
    SymbolEntry{"bigtriangleup", 0x25B3, AtomClass::Bin},  // △
    SymbolEntry{"triangleright", 0x25B7, AtomClass::Bin},  // ▷
    SymbolEntry{"bigtriangledown", 0x25BD, AtomClass::Bin},  // ▽
    SymbolEntry{"triangleleft", 0x25C1, AtomClass::Bin},  // ◁
    SymbolEntry{"amalg", 0x2A3F, AtomClass::Bin},  // ⨿
    // Rel (58)
    SymbolEntry{"gets", 0x2190, AtomClass::Rel},  // ←
    SymbolEntry{"leftarrow", 0x2190, AtomClass::Rel},  // ←
    SymbolEntry{"uparrow", 0x2191, AtomClass::Rel},  // ↑
    SymbolEntry{"rightarrow", 0x2192, AtomClass::Rel},  // →
    SymbolEntry{"to", 0x2192, AtomClass::Rel},  // →
    SymbolEntry{"downarrow", 0x2193, AtomClass::Rel},  // ↓
    SymbolEntry{"leftrightarrow", 0x2194, AtomClass::Rel},  // ↔
    SymbolEntry{"updownarrow", 0x2195, AtomClass::Rel},  // ↕
    SymbolEntry{"nwarrow", 0x2196, AtomClass::Rel},  // ↖
    SymbolEntry{"nearrow", 0x2197, AtomClass::Rel},  // ↗
    SymbolEntry{"searrow", 0x2198, AtomClass::Rel},  // ↘
    SymbolEntry{"swarrow", 0x2199, AtomClass::Rel},  // ↙
    SymbolEntry{"mapsto", 0x21A6, AtomClass::Rel},  // ↦
    SymbolEntry{"hookleftarrow", 0x21A9, AtomClass::Rel},  // ↩
    SymbolEntry{"hookrightarrow", 0x21AA, AtomClass::Rel},  // ↪
    SymbolEntry{"Leftarrow", 0x21D0, AtomClass::Rel},  // ⇐
    SymbolEntry{"Rightarrow", 0x21D2, AtomClass::Rel},  // ⇒
    SymbolEntry{"Leftrightarrow", 0x21D4, AtomClass::Rel},  // ⇔
    SymbolEntry{"in", 0x2208, AtomClass::Rel},  // ∈
    SymbolEntry{"notin", 0x2209, AtomClass::Rel},  // ∉
    SymbolEntry{"ni", 0x220B, AtomClass::Rel},  // ∋
    SymbolEntry{"owns", 0x220B, AtomClass::Rel},  // ∋
    SymbolEntry{"propto", 0x221D, AtomClass::Rel},  // ∝
    SymbolEntry{"mid", 0x2223, AtomClass::Rel},  // ∣
    SymbolEntry{"parallel", 0x2225, AtomClass::Rel},  // ∥
    SymbolEntry{"sim", 0x223C, AtomClass::Rel},  // ∼
    SymbolEntry{"simeq", 0x2243, AtomClass::Rel},  // ≃
    SymbolEntry{"cong", 0x2245, AtomClass::Rel},  // ≅
    SymbolEntry{"approx", 0x2248, AtomClass::Rel},  // ≈
    SymbolEntry{"asymp", 0x224D, AtomClass::Rel},  // ≍
    SymbolEntry{"doteq", 0x2250, AtomClass::Rel},  // ≐
    SymbolEntry{"ne", 0x2260, AtomClass::Rel},  // ≠
    SymbolEntry{"neq", 0x2260, AtomClass::Rel},  // ≠
    SymbolEntry{"equiv", 0x2261, AtomClass::Rel},  // ≡
    SymbolEntry{"le", 0x2264, AtomClass::Rel},  // ≤
    SymbolEntry{"leq", 0x2264, AtomClass::Rel},  // ≤
    SymbolEntry{"ge", 0x2265, AtomClass::Rel},  // ≥
    SymbolEntry{"geq", 0x2265, AtomClass::Rel},  // ≥
    SymbolEntry{"ll", 0x226A, AtomClass::Rel},  // ≪
    SymbolEntry{"gg", 0x226B, AtomClass::Rel},  // ≫
    SymbolEntry{"prec", 0x227A, AtomClass::Rel},  // ≺
    SymbolEntry{"succ", 0x227B, AtomClass::Rel},  // ≻
    SymbolEntry{"subset", 0x2282, AtomClass::Rel},  // ⊂
    SymbolEntry{"supset", 0x2283, AtomClass::Rel},  // ⊃
    SymbolEntry{"subseteq", 0x2286, AtomClass::Rel},  // ⊆
    SymbolEntry{"supseteq", 0x2287, AtomClass::Rel},  // ⊇
    SymbolEntry{"sqsubseteq", 0x2291, AtomClass::Rel},  // ⊑
    SymbolEntry{"sqsupseteq", 0x2292, AtomClass::Rel},  // ⊒
    SymbolEntry{"vdash", 0x22A2, AtomClass::Rel},  // ⊢
    SymbolEntry{"dashv", 0x22A3, AtomClass::Rel},  // ⊣
    SymbolEntry{"perp", 0x22A5, AtomClass::Rel},  // ⊥
    SymbolEntry{"models", 0x22A8, AtomClass::Rel},  // ⊨
    SymbolEntry{"bowtie", 0x22C8, AtomClass::Rel},  // ⋈
    SymbolEntry{"longleftarrow", 0x27F5, AtomClass::Rel},  // ⟵
    SymbolEntry{"longrightarrow", 0x27F6, AtomClass::Rel},  // ⟶
    SymbolEntry{"Longrightarrow", 0x27F9, AtomClass::Rel},  // ⟹
    SymbolEntry{"preceq", 0x2AAF, AtomClass::Rel},  // ⪯
    SymbolEntry{"succeq", 0x2AB0, AtomClass::Rel},  // ⪰
    // Open (3)
    SymbolEntry{"lceil", 0x2308, AtomClass::Open},  // ⌈
    SymbolEntry{"lfloor", 0x230A, AtomClass::Open},  // ⌊
    SymbolEntry{"langle", 0x27E8, AtomClass::Open},  // ⟨
    // Close (3)
    SymbolEntry{"rceil", 0x2309, AtomClass::Close},  // ⌉
    SymbolEntry{"rfloor", 0x230B, AtomClass::Close},  // ⌋
    SymbolEntry{"rangle", 0x27E9, AtomClass::Close},  // ⟩
    // Punct (1)
    SymbolEntry{"ldots", 0x2026, AtomClass::Punct},  // …
    // Inner (4)
    SymbolEntry{"dots", 0x2026, AtomClass::Inner},  // …
    SymbolEntry{"vdots", 0x22EE, AtomClass::Inner},  // ⋮
    SymbolEntry{"cdots", 0x22EF, AtomClass::Inner},  // ⋯
    SymbolEntry{"ddots", 0x22F1, AtomClass::Inner},  // ⋱
});
// With the size deduced, this assert is what catches an entry dropped or added without the group
// counts being updated.
static_assert(kSymbols.size() == 178);
// Neighbouring names with the same character, such as le and leq, are fine: only names must
// differ.
static_assert(strictly_sorted(kSymbols));

// Only characters are kept here. The four integrals int, iint, iiint and oint fall in U+222B to
// U+222E, inside the range that default_limits in tables.cpp gives no limits; the other operators
// here get the unset value.
inline constexpr auto kLargeOperators = sorted_by_name(std::array{
    CharEntry{"prod", 0x220F},  // ∏
    CharEntry{"coprod", 0x2210},  // ∐
    CharEntry{"sum", 0x2211},  // ∑
    CharEntry{"int", 0x222B},  // ∫
    CharEntry{"iint", 0x222C},  // ∬
    CharEntry{"iiint", 0x222D},  // ∭
    CharEntry{"oint", 0x222E},  // ∮
    CharEntry{"bigwedge", 0x22C0},  // ⋀
    CharEntry{"bigvee", 0x22C1},  // ⋁
    CharEntry{"bigcap", 0x22C2},  // ⋂
    CharEntry{"bigcup", 0x22C3},  // ⋃
    CharEntry{"bigodot", 0x2A00},  // ⨀
    CharEntry{"bigoplus", 0x2A01},  // ⨁
    CharEntry{"bigotimes", 0x2A02},  // ⨂
    CharEntry{"biguplus", 0x2A04},  // ⨄
    CharEntry{"bigsqcup", 0x2A06},  // ⨆
});
// Pins the count of sixteen operators, as the size is deduced.
static_assert(kLargeOperators.size() == 16);
// Catches a duplicate or mis-sorted large operator name at compile time.
static_assert(strictly_sorted(kLargeOperators));

// The element type is spelled out because deduction would make the literals const char pointers,
// which compare by address. As string_views they compare by content, and the plain name_of
// overload serves them. Giving the type also forces the count 34, which must match the names
// written.
inline constexpr auto kOperatorNames = sorted_by_name(std::array<std::string_view, 34>{
    "Pr", "lg", "ln", "arg", "cos", "cot", "csc", "deg", "det", "dim", "exp", "gcd", "hom",
    "inf", "ker", "lim", "log", "max", "min", "sec", "sin", "sup", "tan", "cosh", "coth",
    "sinh", "tanh", "arccos", "arcsin", "arctan", "argmax", "argmin", "liminf", "limsup"
});
// Unlike the other tables, no size assert is needed because the count is fixed in the declaration.
static_assert(strictly_sorted(kOperatorNames));

// Factors of the current size. The space written as a backslash and a blank
// has the one-character name " ".
inline constexpr auto kSpaces = sorted_by_name(std::array{
    SpaceEntry{",", 0.16667f},
    SpaceEntry{":", 0.22222f},
    SpaceEntry{";", 0.27778f},
    SpaceEntry{"!", -0.16667f},
    SpaceEntry{" ", 0.25f},
    SpaceEntry{"quad", 1.0f},
    SpaceEntry{"qquad", 2.0f},
});
// Sorted by bytes, " " comes first, then "!", ",", ":", ";", and "qquad" before "quad".
static_assert(strictly_sorted(kSpaces));

// mathcal and mathscr both yield kScript. kDefault has no command here, so that code is never the
// result of a lookup in this table.
inline constexpr auto kAlphabets = sorted_by_name(std::array{
    AlphabetEntry{"mathrm", kRoman},
    AlphabetEntry{"mathbf", kBold},
    AlphabetEntry{"mathit", kItalic},
    AlphabetEntry{"mathbfit", kBoldItalic},
    AlphabetEntry{"mathbb", kDoubleStruck},
    AlphabetEntry{"mathcal", kScript},
    AlphabetEntry{"mathscr", kScript},
    AlphabetEntry{"mathfrak", kFraktur},
    AlphabetEntry{"mathsf", kSansSerif},
    AlphabetEntry{"mathsfbf", kSansSerifBold},
    AlphabetEntry{"mathtt", kMonospace},
});
// Fails the build if an alphabet command is repeated.
static_assert(strictly_sorted(kAlphabets));

// The one-character names "{", "}" and "|" are what follows a backslash, as in \{. Several names
// share a character (vert and "|", lbrace and "{"). This table is separate from kSymbols, so
// langle here carries no atom class.
inline constexpr auto kDelimiterCommands = sorted_by_name(std::array{
    CharEntry{"{", U'{'},
    CharEntry{"}", U'}'},
    CharEntry{"|", U'|'},
    CharEntry{"vert", U'|'},
    CharEntry{"Vert", 0x2016},
    CharEntry{"lbrace", U'{'},
    CharEntry{"rbrace", U'}'},
    CharEntry{"langle", 0x27E8},
    CharEntry{"rangle", 0x27E9},
    CharEntry{"lfloor", 0x230A},
    CharEntry{"rfloor", 0x230B},
    CharEntry{"lceil", 0x2308},
    CharEntry{"rceil", 0x2309},
    CharEntry{"uparrow", 0x2191},
    CharEntry{"downarrow", 0x2193},
    CharEntry{"backslash", U'\\'},
});
// The strict ordering is checked within this table only. Names it shares with kSymbols are legal
// because each table is searched on its own.
static_assert(strictly_sorted(kDelimiterCommands));

}  // namespace corvanth::math::table_data
