// The math engine's fixed vocabulary checked against its written tables: the
// command lists below are the documented text itself, parsed here, so every
// name, code point and class is compared with an independent transcription.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "table_data.hpp"
#include "tables.hpp"

namespace corvanth::math {

// gtest finds this printer by argument-dependent lookup because it sits in the enum's own
// namespace, so failure messages and PrintToString show class names instead of raw numbers. The
// name array follows the enum order that the spacing and count tests also index by, and any value
// of 8 or more prints "?".
inline void PrintTo(AtomClass c, std::ostream* os) {
    static constexpr const char* kNames[] = {"Ord", "Op", "Bin", "Rel", "Open", "Close", "Punct", "Inner"};
    const auto i = static_cast<std::size_t>(c);
    *os << (i < 8 ? kNames[i] : "?");
}

namespace {

// One command as transcribed in a written list. For entries written without a "U+" part, such as
// operator names, code_point and glyph both stay 0.
struct WrittenEntry {
    std::string name;
    char32_t code_point;
    char32_t glyph;  // the character printed after the code point
};

// One UTF-8 character at text[*pos], advancing *pos.
char32_t decode_utf8(std::string_view text, std::size_t* pos) {
    // The lead byte sets the number of continuation bytes and how many of its own bits are
    // payload. For α (CE B1), 0xCE is below 0xE0, so there is one extra byte and c starts as 0x0E.
    // The loop then gives (0x0E << 6) | 0x31 = 0x3B1.
    const auto b0 = static_cast<unsigned char>(text[*pos]);
    int extra = b0 < 0x80 ? 0 : b0 < 0xE0 ? 1 : b0 < 0xF0 ? 2 : 3;
    char32_t c = extra == 0 ? b0 : extra == 1 ? (b0 & 0x1F) : extra == 2 ? (b0 & 0x0F) : (b0 & 0x07);
    ++*pos;
    // Each continuation byte adds its low six bits. The caller must supply a complete sequence at
    // *pos, because the bytes are read without checking the string's length.
    for (; extra > 0; --extra, ++*pos) c = (c << 6) | (static_cast<unsigned char>(text[*pos]) & 0x3F);
    return c;
}

// Every "`\name`" of a written list, with the "U+XXXX c" after it when present.
std::vector<WrittenEntry> parse_written(std::string_view text) {
    std::vector<WrittenEntry> entries;
    std::size_t pos = 0;
    // Each match of a backtick and backslash starts one entry. The name runs up to the next
    // backtick, so the leading backslash is not part of the stored name.
    while ((pos = text.find("`\\", pos)) != std::string_view::npos) {
        const std::size_t start = pos + 2;
        const std::size_t end = text.find('`', start);
        WrittenEntry e{std::string(text.substr(start, end - start)), 0, 0};
        pos = end + 1;
        // Only a " U+" directly after the closing backtick starts a code point. Comma-separated
        // entries like "`\sin`," skip this block and keep 0 for both fields.
        if (text.substr(pos, 3) == " U+") {
            pos += 3;
            // The hex digits end at the next space and are read in base 16. The character after
            // that space is decoded as the glyph, and the trailing ";" or "." is left for the next
            // search to skip.
            const std::size_t hex_end = text.find(' ', pos);
            e.code_point = static_cast<char32_t>(std::stoul(std::string(text.substr(pos, hex_end - pos)), nullptr, 16));
            pos = hex_end + 1;
            e.glyph = decode_utf8(text, &pos);
        }
        entries.push_back(std::move(e));
    }
    return entries;
}

// One atom class with its written list and the number of entries it must yield. Checking the count
// catches a list that loses or gains an entry through a punctuation slip.
struct WrittenClassList {
    AtomClass atom_class;
    std::size_t count;
    std::string_view text;
};

// The seven lists cover every class except Op, because large operators live in their own table.
// Their counts, 76 + 33 + 58 + 3 + 3 + 1 + 4, add up to 178.
const WrittenClassList kWrittenSymbols[] = {
    {AtomClass::Ord, 76, R"(
        `\lnot` U+00AC ¬; `\neg` U+00AC ¬; `\degree` U+00B0 °; `\Gamma` U+0393 Γ;
        `\Delta` U+0394 Δ; `\Theta` U+0398 Θ; `\Lambda` U+039B Λ; `\Xi` U+039E Ξ;
        `\Pi` U+03A0 Π; `\Sigma` U+03A3 Σ; `\Upsilon` U+03A5 Υ; `\Phi` U+03A6 Φ;
        `\Psi` U+03A8 Ψ; `\Omega` U+03A9 Ω; `\alpha` U+03B1 α; `\beta` U+03B2 β;
        `\gamma` U+03B3 γ; `\delta` U+03B4 δ; `\epsilon` U+03B5 ε; `\varepsilon` U+03B5 ε;
        `\zeta` U+03B6 ζ; `\eta` U+03B7 η; `\theta` U+03B8 θ; `\iota` U+03B9 ι;
        `\kappa` U+03BA κ; `\lambda` U+03BB λ; `\mu` U+03BC μ; `\nu` U+03BD ν; `\xi` U+03BE ξ;
        `\omicron` U+03BF ο; `\pi` U+03C0 π; `\rho` U+03C1 ρ; `\varsigma` U+03C2 ς;
        `\sigma` U+03C3 σ; `\tau` U+03C4 τ; `\upsilon` U+03C5 υ; `\phi` U+03C6 φ;
        `\chi` U+03C7 χ; `\psi` U+03C8 ψ; `\omega` U+03C9 ω; `\vartheta` U+03D1 ϑ;
        `\varphi` U+03D5 ϕ; `\varpi` U+03D6 ϖ; `\varrho` U+03F1 ϱ; `\prime` U+2032 ′;
        `\hbar` U+210F ℏ; `\hslash` U+210F ℏ; `\Im` U+2111 ℑ; `\ell` U+2113 ℓ; `\wp` U+2118 ℘;
        `\Re` U+211C ℜ; `\aleph` U+2135 ℵ; `\beth` U+2136 ℶ; `\forall` U+2200 ∀;
        `\partial` U+2202 ∂; `\exists` U+2203 ∃; `\nexists` U+2204 ∄; `\emptyset` U+2205 ∅;
        `\varnothing` U+2205 ∅; `\nabla` U+2207 ∇; `\surd` U+221A √; `\infty` U+221E ∞;
        `\angle` U+2220 ∠; `\measuredangle` U+2221 ∡; `\top` U+22A4 ⊤; `\bot` U+22A5 ⊥;
        `\Box` U+25A1 □; `\triangle` U+25B3 △; `\spadesuit` U+2660 ♠; `\heartsuit` U+2661 ♡;
        `\diamondsuit` U+2662 ♢; `\clubsuit` U+2663 ♣; `\flat` U+266D ♭; `\natural` U+266E ♮;
        `\sharp` U+266F ♯; `\checkmark` U+2713 ✓.
    )"},
    {AtomClass::Bin, 33, R"(
        `\pm` U+00B1 ±; `\times` U+00D7 ×; `\div` U+00F7 ÷; `\dagger` U+2020 †;
        `\ddagger` U+2021 ‡; `\mp` U+2213 ∓; `\setminus` U+2216 ∖; `\ast` U+2217 ∗;
        `\circ` U+2218 ∘; `\bullet` U+2219 ∙; `\land` U+2227 ∧; `\wedge` U+2227 ∧;
        `\lor` U+2228 ∨; `\vee` U+2228 ∨; `\cap` U+2229 ∩; `\cup` U+222A ∪; `\wr` U+2240 ≀;
        `\uplus` U+228E ⊎; `\sqcap` U+2293 ⊓; `\sqcup` U+2294 ⊔; `\oplus` U+2295 ⊕;
        `\ominus` U+2296 ⊖; `\otimes` U+2297 ⊗; `\oslash` U+2298 ⊘; `\odot` U+2299 ⊙;
        `\diamond` U+22C4 ⋄; `\cdot` U+22C5 ⋅; `\star` U+22C6 ⋆; `\bigtriangleup` U+25B3 △;
        `\triangleright` U+25B7 ▷; `\bigtriangledown` U+25BD ▽; `\triangleleft` U+25C1 ◁;
        `\amalg` U+2A3F ⨿.
    )"},
    {AtomClass::Rel, 58, R"(
        `\gets` U+2190 ←; `\leftarrow` U+2190 ←; `\uparrow` U+2191 ↑; `\rightarrow` U+2192 →;
        `\to` U+2192 →; `\downarrow` U+2193 ↓; `\leftrightarrow` U+2194 ↔;
        `\updownarrow` U+2195 ↕; `\nwarrow` U+2196 ↖; `\nearrow` U+2197 ↗; `\searrow` U+2198 ↘;
        `\swarrow` U+2199 ↙; `\mapsto` U+21A6 ↦; `\hookleftarrow` U+21A9 ↩;
        `\hookrightarrow` U+21AA ↪; `\Leftarrow` U+21D0 ⇐; `\Rightarrow` U+21D2 ⇒;
        `\Leftrightarrow` U+21D4 ⇔; `\in` U+2208 ∈; `\notin` U+2209 ∉; `\ni` U+220B ∋;
        `\owns` U+220B ∋; `\propto` U+221D ∝; `\mid` U+2223 ∣; `\parallel` U+2225 ∥;
        `\sim` U+223C ∼; `\simeq` U+2243 ≃; `\cong` U+2245 ≅; `\approx` U+2248 ≈;
        `\asymp` U+224D ≍; `\doteq` U+2250 ≐; `\ne` U+2260 ≠; `\neq` U+2260 ≠;
        `\equiv` U+2261 ≡; `\le` U+2264 ≤; `\leq` U+2264 ≤; `\ge` U+2265 ≥; `\geq` U+2265 ≥;
        `\ll` U+226A ≪; `\gg` U+226B ≫; `\prec` U+227A ≺; `\succ` U+227B ≻; `\subset` U+2282 ⊂;
        `\supset` U+2283 ⊃; `\subseteq` U+2286 ⊆; `\supseteq` U+2287 ⊇; `\sqsubseteq` U+2291 ⊑;
        `\sqsupseteq` U+2292 ⊒; `\vdash` U+22A2 ⊢; `\dashv` U+22A3 ⊣; `\perp` U+22A5 ⊥;
        `\models` U+22A8 ⊨; `\bowtie` U+22C8 ⋈; `\longleftarrow` U+27F5 ⟵;
        `\longrightarrow` U+27F6 ⟶; `\Longrightarrow` U+27F9 ⟹; `\preceq` U+2AAF ⪯;
        `\succeq` U+2AB0 ⪰.
    )"},
    {AtomClass::Open, 3, R"(
        `\lceil` U+2308 ⌈; `\lfloor` U+230A ⌊; `\langle` U+27E8 ⟨.
    )"},
    {AtomClass::Close, 3, R"(
        `\rceil` U+2309 ⌉; `\rfloor` U+230B ⌋; `\rangle` U+27E9 ⟩.
    )"},
    {AtomClass::Punct, 1, R"(
        `\ldots` U+2026 ….
    )"},
    {AtomClass::Inner, 4, R"(
        `\dots` U+2026 …; `\vdots` U+22EE ⋮; `\cdots` U+22EF ⋯; `\ddots` U+22F1 ⋱.
    )"},
};

// Large operators are written like symbols but are checked against find_large_operator instead of
// find_symbol.
constexpr std::string_view kWrittenLargeOperators = R"(
    `\prod` U+220F ∏; `\coprod` U+2210 ∐; `\sum` U+2211 ∑; `\int` U+222B ∫;
    `\iint` U+222C ∬; `\iiint` U+222D ∭; `\oint` U+222E ∮; `\bigwedge` U+22C0 ⋀;
    `\bigvee` U+22C1 ⋁; `\bigcap` U+22C2 ⋂; `\bigcup` U+22C3 ⋃; `\bigodot` U+2A00 ⨀;
    `\bigoplus` U+2A01 ⨁; `\bigotimes` U+2A02 ⨂; `\biguplus` U+2A04 ⨄; `\bigsqcup` U+2A06 ⨆.
)";

// Operator names carry no code point, so every entry parses with code_point 0.
constexpr std::string_view kWrittenOperatorNames = R"(
    `\Pr`, `\lg`, `\ln`, `\arg`, `\cos`, `\cot`, `\csc`, `\deg`, `\det`, `\dim`, `\exp`,
    `\gcd`, `\hom`, `\inf`, `\ker`, `\lim`, `\log`, `\max`, `\min`, `\sec`, `\sin`, `\sup`,
    `\tan`, `\cosh`, `\coth`, `\sinh`, `\tanh`, `\arccos`, `\arcsin`, `\arctan`, `\argmax`,
    `\argmin`, `\liminf`, `\limsup`.
)";

TEST(MathTables, ParserOfWrittenListsReadsNamesCodePointsAndGlyphs) {
    // The sample mixes both entry forms and a comma separator. Index 2 shows that "`\sin`," leaves
    // the code point at 0, and the multi-byte glyphs show that the UTF-8 decoding works.
    const auto entries = parse_written("`\\alpha` U+03B1 α; `\\to` U+2192 →; `\\sin`, `\\lceil` U+2308 ⌈.");
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].name, "alpha");
    EXPECT_EQ(entries[0].code_point, 0x03B1u);
    EXPECT_EQ(entries[0].glyph, 0x03B1u);
    EXPECT_EQ(entries[1].glyph, 0x2192u);
    EXPECT_EQ(entries[2].name, "sin");
    EXPECT_EQ(entries[2].code_point, 0u);
    EXPECT_EQ(entries[3].code_point, 0x2308u);
}

// Each written command must resolve through find_symbol to the same character and to the class of
// the list it appears in.
TEST(MathTables, EverySymbolCommandHasItsWrittenCharacterAndClass) {
    std::size_t total = 0;
    for (const auto& list : kWrittenSymbols) {
        const auto entries = parse_written(list.text);
        // The class name is printed so a count mismatch shows which list broke.
        ASSERT_EQ(entries.size(), list.count) << testing::PrintToString(list.atom_class);
        for (const auto& e : entries) {
            SCOPED_TRACE(e.name);
            // A typo in either the hex digits or the printed character makes the two disagree,
            // before the engine's table is consulted at all.
            ASSERT_EQ(e.glyph, e.code_point);  // the transcription agrees with itself
            const auto symbol = find_symbol(e.name);
            ASSERT_TRUE(symbol.has_value());
            EXPECT_EQ(symbol->character, e.code_point);
            EXPECT_EQ(symbol->atom_class, list.atom_class);
        }
        total += entries.size();
    }
    // The running total must equal the sum of the seven list counts.
    EXPECT_EQ(total, 178u);
}

// This test checks the reverse direction. The previous test proved every written name is in the
// table, and this one proves the table holds nothing unwritten and that its per-class counts
// match.
TEST(MathTables, SymbolTableHoldsExactlyTheWrittenCommandsPerClass) {
    std::set<std::string> written;
    for (const auto& list : kWrittenSymbols) {
        for (const auto& e : parse_written(list.text)) written.insert(e.name);
    }
    ASSERT_EQ(written.size(), 178u);  // no name written twice
    ASSERT_EQ(table_data::kSymbols.size(), 178u);
    // Index order is Ord, Op, Bin, Rel, Open, Close, Punct, Inner. Op is 0 because no symbol entry
    // has that class.
    const std::array<std::size_t, 8> expected_counts{76, 0, 33, 58, 3, 3, 1, 4};
    std::array<std::size_t, 8> counts{};
    for (const auto& e : table_data::kSymbols) {
        EXPECT_TRUE(written.count(std::string(e.name))) << e.name;
        // at() throws out_of_range for a class value of 8 or more, rather than writing past the
        // array.
        ++counts.at(static_cast<std::size_t>(e.atom_class));
    }
    EXPECT_EQ(counts, expected_counts);
}

// These hand-picked cases include pairs that share a character but differ by command or class,
// such as perp (Rel) and bot (Ord) at 0x22A5, and ldots (Punct) and dots (Inner) at 0x2026.
TEST(MathTables, SymbolSamples) {
    struct Case {
        std::string_view name;
        char32_t character;
        AtomClass atom_class;
    };
    const Case cases[] = {
        {"epsilon", 0x03B5, AtomClass::Ord},  {"varepsilon", 0x03B5, AtomClass::Ord},
        {"phi", 0x03C6, AtomClass::Ord},      {"varphi", 0x03D5, AtomClass::Ord},
        {"ldots", 0x2026, AtomClass::Punct},  {"dots", 0x2026, AtomClass::Inner},
        {"cdots", 0x22EF, AtomClass::Inner},  {"vdots", 0x22EE, AtomClass::Inner},
        {"ddots", 0x22F1, AtomClass::Inner},  {"perp", 0x22A5, AtomClass::Rel},
        {"bot", 0x22A5, AtomClass::Ord},      {"triangle", 0x25B3, AtomClass::Ord},
        {"bigtriangleup", 0x25B3, AtomClass::Bin}, {"Im", 0x2111, AtomClass::Ord},
        {"Re", 0x211C, AtomClass::Ord},       {"pm", 0x00B1, AtomClass::Bin},
        {"to", 0x2192, AtomClass::Rel},       {"uparrow", 0x2191, AtomClass::Rel},
        {"langle", 0x27E8, AtomClass::Open},  {"rangle", 0x27E9, AtomClass::Close},
        {"Omega", 0x03A9, AtomClass::Ord},    {"checkmark", 0x2713, AtomClass::Ord},
        {"amalg", 0x2A3F, AtomClass::Bin},    {"succeq", 0x2AB0, AtomClass::Rel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto symbol = find_symbol(c.name);
        ASSERT_TRUE(symbol.has_value());
        EXPECT_EQ(symbol->character, c.character);
        EXPECT_EQ(symbol->atom_class, c.atom_class);
    }
}

TEST(MathTables, NamesAreMatchedExactlyAndCaseSensitively) {
    // Near misses, names of other tables and names known only as delimiters.
    const std::string_view not_symbols[] = {
        "",      "Alpha", "alph",   "alphaa", " alpha", "ALPHA", "Phi ",  "sum",    "int",
        "sin",   "quad",  ",",      "mathbb", "lbrace", "rbrace", "backslash", "vert", "Vert",
        "{",     "}",     "|",      "color",  "middle", "left",   "frac",   "epsilo", "zzz",
    };
    // The quotes make empty and space-padded names visible in the failure message.
    for (const auto name : not_symbols) EXPECT_FALSE(find_symbol(name).has_value()) << "'" << name << "'";
}

// Each written large operator must come back from find_large_operator with its code point, and
// must be absent from the symbol table. Its default limits depend only on the code point: the four
// integrals get kNoLimits and the rest get kLimitsUnset.
TEST(MathTables, LargeOperatorsAndTheirLimits) {
    const auto entries = parse_written(kWrittenLargeOperators);
    ASSERT_EQ(entries.size(), 16u);
    ASSERT_EQ(table_data::kLargeOperators.size(), 16u);
    const std::set<std::string> integrals{"int", "iint", "iiint", "oint"};
    for (const auto& e : entries) {
        SCOPED_TRACE(e.name);
        ASSERT_EQ(e.glyph, e.code_point);
        EXPECT_EQ(find_large_operator(e.name), std::optional<char32_t>(e.code_point));
        EXPECT_FALSE(find_symbol(e.name).has_value());
        EXPECT_EQ(default_limits(e.code_point), integrals.count(e.name) ? kNoLimits : kLimitsUnset);
    }
    EXPECT_EQ(find_large_operator("sum"), std::optional<char32_t>(0x2211));
    EXPECT_EQ(find_large_operator("int"), std::optional<char32_t>(0x222B));
    // These near misses cover wrong case, an extra letter, a prefix ("big"), a quadruple integral
    // that is not in the table, and a name from the symbol table.
    for (const auto name : {"Sum", "sums", "", "alpha", "bigcupp", "big", "iiiint"}) {
        EXPECT_FALSE(find_large_operator(name).has_value()) << name;
    }
}

// The cases bracket a range. 0x222B to 0x2230 give kNoLimits, while the neighbours 0x222A and
// 0x2231 do not. 0x222F and 0x2230 are not in the large-operator table, so default_limits decides
// by code point and not by table membership.
TEST(MathTables, IntegralSignsAloneHaveNoLimitsByDefault) {
    const std::pair<char32_t, std::uint8_t> cases[] = {
        {0x222A, kLimitsUnset}, {0x222B, kNoLimits}, {0x222C, kNoLimits}, {0x222D, kNoLimits},
        {0x222E, kNoLimits},    {0x222F, kNoLimits}, {0x2230, kNoLimits}, {0x2231, kLimitsUnset},
        {0x2211, kLimitsUnset}, {U'x', kLimitsUnset}, {0, kLimitsUnset},  {0x1D6FC, kLimitsUnset},
    };
    // The code point is printed in hex to match how the tables are written.
    for (const auto& [c, limits] : cases) EXPECT_EQ(default_limits(c), limits) << std::hex << unsigned(c);
}

// Every written operator name must be accepted. The rejects cover case changes, extensions
// ("sinc", "arcsinh", "lima"), a prefix ("li"), a trailing space, and names that belong to other
// tables.
TEST(MathTables, OperatorNames) {
    const auto entries = parse_written(kWrittenOperatorNames);
    ASSERT_EQ(entries.size(), 34u);
    EXPECT_EQ(table_data::kOperatorNames.size(), 34u);
    for (const auto& e : entries) EXPECT_TRUE(is_operator_name(e.name)) << e.name;
    for (const auto name : {"", "pr", "Sin", "sinc", "arcsinh", "operatorname", "sum", "lima", "li", "max "}) {
        EXPECT_FALSE(is_operator_name(name)) << name;
    }
}

// The table size must equal the case count, so any extra space command fails the test.
// EXPECT_FLOAT_EQ allows only 4 ULPs, so the table must hold these five-digit values. A factor
// computed as 1.0f / 6 differs from 0.16667f by far more than that.
TEST(MathTables, ExplicitSpaces) {
    const std::pair<std::string_view, float> cases[] = {
        {",", 0.16667f}, {":", 0.22222f}, {";", 0.27778f}, {"!", -0.16667f},
        {" ", 0.25f},    {"quad", 1.0f},  {"qquad", 2.0f},
    };
    EXPECT_EQ(table_data::kSpaces.size(), std::size(cases));
    for (const auto& [name, factor] : cases) {
        const auto found = find_space(name);
        ASSERT_TRUE(found.has_value()) << "'" << name << "'";
        EXPECT_FLOAT_EQ(*found, factor) << "'" << name << "'";
    }
    // Two spaces, a non-space punctuation mark and longer space-command names must all be unknown.
    for (const auto name : {"", "  ", ".", "{", "Quad", "qqquad", "enspace", "thinspace"}) {
        EXPECT_FALSE(find_space(name).has_value()) << "'" << name << "'";
    }
}

// mathcal and mathscr both map to code 6, so they share one styled alphabet.
TEST(MathTables, AlphabetCommands) {
    const std::pair<std::string_view, int> cases[] = {
        {"mathrm", 1}, {"mathbf", 2}, {"mathit", 3}, {"mathbfit", 4}, {"mathbb", 5}, {"mathcal", 6},
        {"mathscr", 6}, {"mathfrak", 7}, {"mathsf", 8}, {"mathsfbf", 9}, {"mathtt", 10},
    };
    EXPECT_EQ(table_data::kAlphabets.size(), std::size(cases));
    for (const auto& [name, code] : cases) EXPECT_EQ(find_alphabet(name), std::optional<int>(code)) << name;
    for (const auto name : {"", "math", "mathnormal", "mathBB", "operatorname", "text", "boldsymbol"}) {
        EXPECT_FALSE(find_alphabet(name).has_value()) << name;
    }
}

// The alphabet table as written: where A, a, 0 and alpha go (0 = unchanged).
struct WrittenAlphabet {
    // code is the value that find_alphabet returns and styled_char takes. Code 0 is the default
    // face, and code 1 changes nothing.
    int code;
    char32_t upper, lower, digit, greek;
};
// Rows 0 and 3 are identical, since the default face styles letters and Greek the same way as the
// explicit italic face. A field of 0 means that range passes through unchanged.
constexpr WrittenAlphabet kWrittenAlphabets[] = {
    {0, 0x1D434, 0x1D44E, 0, 0x1D6FC},   {1, 0, 0, 0, 0},
    {2, 0x1D400, 0x1D41A, 0x1D7CE, 0},   {3, 0x1D434, 0x1D44E, 0, 0x1D6FC},
    {4, 0x1D468, 0x1D482, 0, 0},         {5, 0x1D538, 0x1D552, 0x1D7D8, 0},
    {6, 0x1D49C, 0x1D4B6, 0, 0},         {7, 0x1D504, 0x1D51E, 0, 0},
    {8, 0x1D5A0, 0x1D5BA, 0x1D7E2, 0},   {9, 0x1D5D4, 0x1D5EE, 0x1D7EC, 0},
    {10, 0x1D670, 0x1D68A, 0x1D7F6, 0},
};

// A letter whose styled form lies outside the run that starts at the alphabet's base code point.
struct WrittenException {
    int alphabet;
    char32_t letter, styled;
};
// Alphabets 5, 6 and 7 are the double-struck, script and fraktur codes that the samples below use.
// Italic h appears under both code 0 and code 3. There are 25 entries in all.
constexpr WrittenException kWrittenExceptions[] = {
    {5, U'C', 0x2102}, {5, U'H', 0x210D}, {5, U'N', 0x2115}, {5, U'P', 0x2119}, {5, U'Q', 0x211A},
    {5, U'R', 0x211D}, {5, U'Z', 0x2124},
    {6, U'B', 0x212C}, {6, U'E', 0x2130}, {6, U'F', 0x2131}, {6, U'H', 0x210B}, {6, U'I', 0x2110},
    {6, U'L', 0x2112}, {6, U'M', 0x2133}, {6, U'R', 0x211B}, {6, U'e', 0x212F}, {6, U'g', 0x210A},
    {6, U'o', 0x2134},
    {7, U'C', 0x212D}, {7, U'H', 0x210C}, {7, U'I', 0x2111}, {7, U'R', 0x211C}, {7, U'Z', 0x2128},
    {0, U'h', 0x210E}, {3, U'h', 0x210E},
};

// The lookup is a linear scan; the first match by alphabet and letter wins.
std::optional<char32_t> written_exception(int alphabet, char32_t c) {
    for (const auto& e : kWrittenExceptions) {
        if (e.alphabet == alphabet && e.letter == c) return e.styled;
    }
    return std::nullopt;
}

// This is an independent model of styled_char. Exceptions take priority, and then each range is
// offset from its base. For alphabet 5 and 'x': 0x1D552 + 23 = 0x1D569. For default final sigma
// 0x03C2: 0x1D6FC + 17 = 0x1D70D.
char32_t written_styled(const WrittenAlphabet& a, char32_t c) {
    if (const auto styled = written_exception(a.code, c)) return *styled;
    if (c >= U'A' && c <= U'Z') return a.upper ? a.upper + (c - U'A') : c;
    if (c >= U'a' && c <= U'z') return a.lower ? a.lower + (c - U'a') : c;
    if (c >= U'0' && c <= U'9') return a.digit ? a.digit + (c - U'0') : c;
    // Only the lowercase Greek run 0x03B1 to 0x03C9 is styled. Capitals and variant forms such as
    // 0x03D5 fall through and are returned unchanged.
    if (c >= 0x03B1 && c <= 0x03C9) return a.greek ? a.greek + (c - 0x03B1) : c;
    return c;
}

// Letters, digits, all of Greek and characters just outside each range.
std::vector<char32_t> probe_characters() {
    // This covers all of ASCII (128 characters), the whole Greek block from 0x0380 to 0x03FF (128
    // characters), and seven extra characters. The extras include already-styled ones such as
    // 0x1D434 and 0x210E, which must not be styled a second time.
    std::vector<char32_t> chars;
    for (char32_t c = 0; c < 0x80; ++c) chars.push_back(c);
    for (char32_t c = 0x0380; c < 0x0400; ++c) chars.push_back(c);
    for (char32_t c : {0x00B1, 0x2202, 0x210E, 0x211D, 0x1D434, 0x1D6FC, 0x1D7D9}) chars.push_back(c);
    return chars;
}

// Every probe character is compared in all eleven alphabets.
TEST(MathTables, StyledCharFollowsTheWrittenAlphabetTable) {
    const auto chars = probe_characters();
    std::size_t changed = 0;
    for (const auto& a : kWrittenAlphabets) {
        for (char32_t c : chars) {
            const char32_t expected = written_styled(a, c);
            // ASSERT stops at the first mismatch, so one broken range does not flood the output
            // with thousands of failures.
            ASSERT_EQ(styled_char(c, a.code), expected) << "alphabet " << a.code << " U+" << std::hex << unsigned(c);
            // The count covers only characters the model changes, which gives 520 + 50 + 50 = 620.
            changed += expected != c;
        }
    }
    // Letters in ten alphabets, digits in five, Greek in two.
    EXPECT_EQ(changed, 10u * 52 + 5u * 10 + 2u * 25);
}

// Samples use the engine's named alphabet constants, which ties those names to the numeric codes
// in the written table. They include exceptions (R and B), the italic h hole in both faces, and
// characters that no alphabet changes.
TEST(MathTables, StyledCharSamples) {
    struct Case {
        char32_t c;
        int alphabet;
        char32_t styled;
    };
    const Case cases[] = {
        {U'R', kDoubleStruck, 0x211D},  {U'x', kDoubleStruck, 0x1D569}, {U'1', kDoubleStruck, 0x1D7D9},
        {U'B', kScript, 0x212C},        {U'h', kDefault, 0x210E},       {U'h', kItalic, 0x210E},
        {U'x', kDefault, 0x1D465},      {U'A', kItalic, 0x1D434},       {U'h', kBoldItalic, 0x1D489},
        {U'h', kBold, 0x1D421},         {U'A', kBold, 0x1D400},         {U'9', kBold, 0x1D7D7},
        {0x03B1, kDefault, 0x1D6FC},    {0x03C9, kItalic, 0x1D714},     {0x03C2, kDefault, 0x1D70D},
        {U'z', kMonospace, 0x1D6A3},    {U'0', kMonospace, 0x1D7F6},    {U'Z', kSansSerifBold, 0x1D5ED},
        {U'a', kFraktur, 0x1D51E},      {U'R', kFraktur, 0x211C},       {U'a', kRoman, U'a'},
        {0x0391, kDefault, 0x0391},     {0x03D5, kItalic, 0x03D5},      {U'+', kBold, U'+'},
        {U'h', kScript, 0x1D4BD},       {U'5', kSansSerif, 0x1D7E7},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(styled_char(c.c, c.alphabet), c.styled)
            << "alphabet " << c.alphabet << " U+" << std::hex << unsigned(c.c);
    }
    // Both command names must reach the same script exception.
    const auto cal = find_alphabet("mathcal"), scr = find_alphabet("mathscr");
    ASSERT_TRUE(cal && scr);
    EXPECT_EQ(styled_char(U'B', *cal), 0x212Cu);
    EXPECT_EQ(styled_char(U'B', *scr), 0x212Cu);
}

TEST(MathTables, SomeAlphabetsLeaveDigitsAndGreekUnchanged) {
    // None of these six faces has a digit run.
    for (int alphabet : {kDefault, kRoman, kItalic, kBoldItalic, kScript, kFraktur}) {
        for (char32_t d = U'0'; d <= U'9'; ++d) EXPECT_EQ(styled_char(d, alphabet), d) << alphabet;
    }
    // The loop relies on the alphabet codes being contiguous from kRoman to kMonospace. Italic is
    // skipped because it styles Greek, and kDefault, which also styles Greek, lies outside the
    // range.
    for (int alphabet = kRoman; alphabet <= kMonospace; ++alphabet) {
        if (alphabet == kItalic) continue;
        for (char32_t g = 0x03B1; g <= 0x03C9; ++g) EXPECT_EQ(styled_char(g, alphabet), g) << alphabet;
    }
}

TEST(MathTables, UnknownAlphabetCodesChangeNothing) {
    // Codes outside 0 to 10, on either side, must act as the identity for both styled_char and
    // place_char.
    for (int alphabet : {-1, 11, 12, 100, -1000}) {
        for (char32_t c : {U'A', U'h', U'z', U'0', char32_t(0x03B1), U'+'}) {
            EXPECT_EQ(styled_char(c, alphabet), c) << alphabet;
            EXPECT_EQ(place_char(c, alphabet).code_point, c) << alphabet;
        }
    }
}

// Unicode leaves these code points of the Mathematical Alphanumeric Symbols
// letters unassigned, because the letters were encoded earlier elsewhere.
constexpr char32_t kReservedLetterSlots[] = {
    0x1D455, 0x1D49D, 0x1D4A0, 0x1D4A1, 0x1D4A3, 0x1D4A4, 0x1D4A7, 0x1D4A8,
    0x1D4AD, 0x1D4BA, 0x1D4BC, 0x1D4C4, 0x1D506, 0x1D50B, 0x1D50C, 0x1D515,
    0x1D51D, 0x1D53A, 0x1D53F, 0x1D545, 0x1D547, 0x1D548, 0x1D549, 0x1D551,
};

// For each alphabet with letters, the arithmetic slot of every letter is computed. A written
// exception must exist exactly when that slot is a reserved hole, and no styled result may ever
// land on a hole. Code 1 is skipped because it has no letter runs.
TEST(MathTables, ExceptionsFillExactlyTheHolesOfTheMathAlphabets) {
    const std::set<char32_t> holes(std::begin(kReservedLetterSlots), std::end(kReservedLetterSlots));
    std::size_t exceptions_seen = 0;
    for (const auto& a : kWrittenAlphabets) {
        if (a.upper == 0) continue;
        for (char32_t c = U'A'; c <= U'z'; ++c) {
            // This skips the six ASCII punctuation characters that lie between 'Z' and 'a'.
            if (c > U'Z' && c < U'a') continue;
            const char32_t slot = c <= U'Z' ? a.upper + (c - U'A') : a.lower + (c - U'a');
            const char32_t styled = styled_char(c, a.code);
            SCOPED_TRACE(testing::Message() << "alphabet " << a.code << " letter " << char(c));
            EXPECT_FALSE(holes.count(styled));
            // This checks both directions: a hole with no exception fails, and so does an
            // exception for a letter whose slot is assigned.
            EXPECT_EQ(holes.count(slot) == 1, written_exception(a.code, c).has_value());
            if (holes.count(slot)) {
                ++exceptions_seen;
                EXPECT_EQ(styled, *written_exception(a.code, c));
            }
        }
    }
    // Italic h counts twice (default and italic share the slot).
    EXPECT_EQ(exceptions_seen, std::size(kReservedLetterSlots) + 1);
}

// Each per-alphabet lookup is compared with the written exceptions for every character below
// 0x400. This means it must answer for exactly its own letters, not for lowercase r or for letters
// from another alphabet.
TEST(MathTables, ExceptionLookupsAnswerOnlyForTheirLetters) {
    using Lookup = std::optional<char32_t> (*)(char32_t);
    const std::pair<Lookup, int> lookups[] = {{bb_exc, kDoubleStruck}, {script_exc, kScript}, {fraktur_exc, kFraktur}};
    for (const auto& [lookup, alphabet] : lookups) {
        std::size_t found = 0;
        for (char32_t c = 0; c < 0x400; ++c) {
            EXPECT_EQ(lookup(c), written_exception(alphabet, c)) << alphabet << " U+" << std::hex << unsigned(c);
            found += lookup(c).has_value();
        }
        // A lookup must answer at least once within the scanned range.
        EXPECT_GT(found, 0u);
    }
    EXPECT_EQ(bb_exc(U'R'), std::optional<char32_t>(0x211D));
    EXPECT_EQ(script_exc(U'o'), std::optional<char32_t>(0x2134));
    EXPECT_EQ(fraktur_exc(U'Z'), std::optional<char32_t>(0x2128));
    EXPECT_FALSE(bb_exc(U'r').has_value());
}

// Math letters are the ASCII letters, the Greek capitals from 0x0391, the lowercase run from
// 0x03B1 to 0x03C9, and the variants 0x03D1, 0x03D5, 0x03D6, 0x03F0, 0x03F1 and 0x03F5. The cases
// probe just past each edge. Letters that are already styled, such as 0x1D434 and 0x210E, do not
// count.
TEST(MathTables, MathLetters) {
    const std::pair<char32_t, bool> cases[] = {
        {U'A', true},   {U'Z', true},    {U'a', true},    {U'z', true},    {U'@', false},   {U'[', false},
        {U'`', false},  {U'{', false},   {U'0', false},   {0x0390, false}, {0x0391, true},  {0x03A9, true},
        {0x03AA, false}, {0x03B0, false}, {0x03B1, true}, {0x03C9, true},  {0x03CA, false}, {0x03D0, false},
        {0x03D1, true}, {0x03D5, true},  {0x03D6, true},  {0x03F0, true},  {0x03F1, true},  {0x03F5, true},
        {0x03F2, false}, {0x03F4, false}, {0x03F6, false}, {0x1D434, false}, {0x210E, false}, {0x2202, false},
    };
    for (const auto& [c, letter] : cases) EXPECT_EQ(is_math_letter(c), letter) << std::hex << unsigned(c);
}

// try_symbol_face is true only when the character comes back unchanged and is not a math letter.
// An unchanged 'A' in roman, or 'h' under unknown alphabet 99, stays false. '1', '+' and '7' under
// 99 turn it on, while bold '1' does not because it was restyled.
TEST(MathTables, PlaceCharAsksForTheSymbolFaceOnlyForUnchangedNonLetters) {
    struct Case {
        char32_t c;
        int alphabet;
        char32_t code_point;
        bool try_symbol_face;
    };
    const Case cases[] = {
        {U'x', kDefault, 0x1D465, false}, {U'A', kRoman, U'A', false},    {U'1', kDefault, U'1', true},
        {U'1', kBold, 0x1D7CF, false},    {0x03B1, kBold, 0x03B1, false}, {0x03B1, kDefault, 0x1D6FC, false},
        {0x0393, kDefault, 0x0393, false}, {0x03D5, kItalic, 0x03D5, false}, {0x03F5, kRoman, 0x03F5, false},
        {U'+', kDefault, U'+', true},     {0x2202, kBold, 0x2202, true},  {0x221E, kRoman, 0x221E, true},
        {U'R', kDoubleStruck, 0x211D, false}, {U'h', kItalic, 0x210E, false}, {U'h', 99, U'h', false},
        {U'7', 99, U'7', true},           {0x2211, kDefault, 0x2211, true},
    };
    for (const auto& c : cases) {
        const Placement p = place_char(c.c, c.alphabet);
        EXPECT_EQ(p.code_point, c.code_point) << "alphabet " << c.alphabet << " U+" << std::hex << unsigned(c.c);
        EXPECT_EQ(p.try_symbol_face, c.try_symbol_face)
            << "alphabet " << c.alphabet << " U+" << std::hex << unsigned(c.c);
    }
}

TEST(MathTables, BodySymbolsOfTheSansSet) {
    // The first 19 characters are ASCII. The remaining 20 are checked against explicit code
    // points, so a look-alike such as a hyphen typed in place of U+2212 would be caught.
    const std::u32string written = U"!%'()+,./:;<=>?[\\]|¬°±·×÷…′″←→↔∂−∞≈≠≡≤≥";
    ASSERT_EQ(written.size(), 39u);
    const std::u32string code_points = {0x00AC, 0x00B0, 0x00B1, 0x00B7, 0x00D7, 0x00F7, 0x2026,
                                        0x2032, 0x2033, 0x2190, 0x2192, 0x2194, 0x2202, 0x2212,
                                        0x221E, 0x2248, 0x2260, 0x2261, 0x2264, 0x2265};
    // The characters from position 19 onward must equal the 20 code points exactly, in order.
    ASSERT_EQ(written.substr(19), code_points);
    const std::set<char32_t> expected(written.begin(), written.end());
    // Everything in the ranges the list draws from, so an extra member shows too.
    std::size_t members = 0;
    // The scan ends at 0x2300, above the largest listed code point 0x2265.
    for (char32_t c = 0; c < 0x2300; ++c) {
        EXPECT_EQ(is_body_symbol(c), expected.count(c) == 1) << std::hex << unsigned(c);
        members += is_body_symbol(c);
    }
    EXPECT_EQ(members, 39u);
    for (char32_t c : {U'a', U'Z', U'0', U'*', U'-', U'{', U'"', U'#'}) EXPECT_FALSE(is_body_symbol(c));
}

// Only these ASCII characters get a class other than Ord: ( [ ) ] ! + - * < = > , and ;. Note that
// '!' is Close. Non-ASCII characters such as 0x2212, 0x2264 and 0x27E8 stay Ord here, even though
// they have classes as commands.
TEST(MathTables, ClassesOfPlainCharacters) {
    const std::pair<char32_t, AtomClass> cases[] = {
        {U'(', AtomClass::Open},  {U'[', AtomClass::Open},  {U')', AtomClass::Close}, {U']', AtomClass::Close},
        {U'!', AtomClass::Close}, {U'+', AtomClass::Bin},   {U'-', AtomClass::Bin},   {U'*', AtomClass::Bin},
        {U'<', AtomClass::Rel},   {U'=', AtomClass::Rel},   {U'>', AtomClass::Rel},   {U',', AtomClass::Punct},
        {U';', AtomClass::Punct}, {U'a', AtomClass::Ord},   {U'0', AtomClass::Ord},   {U'.', AtomClass::Ord},
        {U':', AtomClass::Ord},   {U'/', AtomClass::Ord},   {U'|', AtomClass::Ord},   {U'{', AtomClass::Ord},
        {U'}', AtomClass::Ord},   {U'?', AtomClass::Ord},   {U'\'', AtomClass::Ord},  {0x2212, AtomClass::Ord},
        {0x2217, AtomClass::Ord}, {0x2264, AtomClass::Ord}, {0x27E8, AtomClass::Ord}, {0x03B1, AtomClass::Ord},
    };
    for (const auto& [c, cls] : cases) EXPECT_EQ(plain_char_class(c), cls) << std::hex << unsigned(c);
    // Only the thirteen named characters leave Ord.
    std::size_t not_ord = 0;
    // The count covers everything below 0x3000, so any extra non-Ord character would change the
    // total of thirteen.
    for (char32_t c = 0; c < 0x3000; ++c) not_ord += plain_char_class(c) != AtomClass::Ord;
    EXPECT_EQ(not_ord, 13u);
}

TEST(MathTables, DelimitersWrittenAsOneCharacter) {
    // '.' gives no delimiter, while every other tested character, even 'a', is returned as itself.
    EXPECT_FALSE(delimiter_char(U'.').has_value());
    for (char32_t c : {U'(', U')', U'[', U']', U'{', U'}', U'|', U'/', U'<', U'>', U'a', char32_t(0x2016)}) {
        EXPECT_EQ(delimiter_char(c), std::optional<char32_t>(c)) << std::hex << unsigned(c);
    }
}

// The table size must equal the case count. The names "{", "}" and "|" are the command spellings
// that follow a backslash.
TEST(MathTables, DelimitersWrittenAsCommands) {
    const std::pair<std::string_view, char32_t> cases[] = {
        {"{", U'{'},           {"}", U'}'},           {"|", U'|'},           {"vert", U'|'},
        {"Vert", 0x2016},      {"lbrace", U'{'},      {"rbrace", U'}'},      {"langle", 0x27E8},
        {"rangle", 0x27E9},    {"lfloor", 0x230A},    {"rfloor", 0x230B},    {"lceil", 0x2308},
        {"rceil", 0x2309},     {"uparrow", 0x2191},   {"downarrow", 0x2193}, {"backslash", U'\\'},
    };
    EXPECT_EQ(table_data::kDelimiterCommands.size(), std::size(cases));
    for (const auto& [name, c] : cases) EXPECT_EQ(delimiter_command(name), std::optional<char32_t>(c)) << name;
    // Unlisted but plausible names must fail, including "(" and "\\" as commands, arrow variants,
    // uppercase "VERT", and a trailing space.
    for (const auto name : {"", ".", "(", "\\", "lvert", "rvert", "Uparrow", "updownarrow", "lbrack", "VERT",
                            "alpha", "langle "}) {
        EXPECT_FALSE(delimiter_command(name).has_value()) << "'" << name << "'";
    }
}

TEST(MathTables, ClassSpacingIsTheWrittenTable) {
    // Rows: left class; columns: right class; Ord Op Bin Rel Open Close Punct Inner.
    constexpr int kWritten[8][8] = {
        {0, 1, -2, -3, 0, 0, 0, -1},        {1, 1, 0, -3, 0, 0, 0, -1},
        {-2, -2, 0, 0, -2, 0, 0, -2},       {-3, -3, 0, 0, -3, 0, 0, -3},
        {0, 0, 0, 0, 0, 0, 0, 0},           {0, 1, -2, -3, 0, 0, 0, -1},
        {-1, -1, 0, -1, -1, -1, -1, -1},    {-1, 1, -2, -3, -1, 0, -1, -1},
    };
    // The enum values 0 to 7 must follow the row and column order, since AtomClass(l) is built
    // directly from the index.
    for (int l = 0; l < 8; ++l) {
        for (int r = 0; r < 8; ++r) {
            EXPECT_EQ(class_spacing(AtomClass(l), AtomClass(r)), kWritten[l][r]) << l << " " << r;
        }
    }
}

TEST(MathTables, ClassSpacingSamples) {
    struct Case {
        AtomClass left, right;
        int entry;
    };
    using enum AtomClass;
    // These cases spot-check the grid through readable class names, including asymmetric pairs
    // such as Ord-Bin versus Bin-Ord and Punct-Ord versus Ord-Punct.
    const Case cases[] = {
        {Ord, Op, 1},     {Op, Ord, 1},     {Ord, Bin, -2},  {Bin, Open, -2},  {Rel, Ord, -3},
        {Punct, Bin, 0},  {Inner, Op, 1},   {Op, Op, 1},     {Ord, Ord, 0},    {Close, Rel, -3},
        {Punct, Ord, -1}, {Inner, Close, 0}, {Ord, Inner, -1}, {Bin, Rel, 0},  {Rel, Inner, -3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(class_spacing(c.left, c.right), c.entry) << testing::PrintToString(c.left) << "→"
                                                           << testing::PrintToString(c.right);
    }
    // Open on the left never adds spacing, whatever follows it.
    for (int r = 0; r < 8; ++r) EXPECT_EQ(class_spacing(Open, AtomClass(r)), 0);
}

}  // namespace
}  // namespace corvanth::math
