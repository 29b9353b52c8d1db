// The extension vocabulary as sorted constant arrays (entries are written by
// family and sorted when compiled), with its lookups.
#include "extension_tables.hpp"

#include <array>

#include "table_data.hpp"

namespace corvanth::math {

namespace {

using table_data::AlphabetEntry;
using table_data::find_by_name;
using table_data::SpaceEntry;
using table_data::SymbolEntry;
using table_data::sorted_by_name;
using table_data::strictly_sorted;

// Escaped characters, the bars and backslash outside delimiter positions
// (the characters the delimiter table draws for the same names), dotless
// letters, and the binary operators, relations and arrows of Unicode's
// operator and arrow blocks that labels commonly name.
constexpr auto kExtensionSymbols = sorted_by_name(std::array{
    // Ord (14)
    SymbolEntry{"backslash", 0x005C, AtomClass::Ord},  // backslash
    SymbolEntry{"vert", 0x007C, AtomClass::Ord},  // |
    SymbolEntry{"Vert", 0x2016, AtomClass::Ord},  // ‖
    SymbolEntry{"|", 0x007C, AtomClass::Ord},  // |
    SymbolEntry{"_", 0x005F, AtomClass::Ord},  // _
    SymbolEntry{"%", 0x0025, AtomClass::Ord},  // %
    SymbolEntry{"#", 0x0023, AtomClass::Ord},  // #
    SymbolEntry{"&", 0x0026, AtomClass::Ord},  // &
    SymbolEntry{"$", 0x0024, AtomClass::Ord},  // $
    SymbolEntry{"imath", 0x1D6A4, AtomClass::Ord},  // 𝚤
    SymbolEntry{"jmath", 0x1D6A5, AtomClass::Ord},  // 𝚥
    SymbolEntry{"AA", 0x00C5, AtomClass::Ord},  // Å
    SymbolEntry{"therefore", 0x2234, AtomClass::Ord},  // ∴
    SymbolEntry{"because", 0x2235, AtomClass::Ord},  // ∵
    // Open (2)
    SymbolEntry{"{", 0x007B, AtomClass::Open},  // {
    SymbolEntry{"lbrace", 0x007B, AtomClass::Open},  // {
    // Close (2)
    SymbolEntry{"}", 0x007D, AtomClass::Close},  // }
    SymbolEntry{"rbrace", 0x007D, AtomClass::Close},  // }
    // Bin (30)
    SymbolEntry{"Cap", 0x22D2, AtomClass::Bin},  // ⋒
    SymbolEntry{"Cup", 0x22D3, AtomClass::Bin},  // ⋓
    SymbolEntry{"doublecap", 0x22D2, AtomClass::Bin},  // ⋒
    SymbolEntry{"doublecup", 0x22D3, AtomClass::Bin},  // ⋓
    SymbolEntry{"barwedge", 0x22BC, AtomClass::Bin},  // ⊼
    SymbolEntry{"veebar", 0x22BB, AtomClass::Bin},  // ⊻
    SymbolEntry{"doublebarwedge", 0x2A5E, AtomClass::Bin},  // ⩞
    SymbolEntry{"dotplus", 0x2214, AtomClass::Bin},  // ∔
    SymbolEntry{"smallsetminus", 0x2216, AtomClass::Bin},  // ∖
    SymbolEntry{"ltimes", 0x22C9, AtomClass::Bin},  // ⋉
    SymbolEntry{"rtimes", 0x22CA, AtomClass::Bin},  // ⋊
    SymbolEntry{"leftthreetimes", 0x22CB, AtomClass::Bin},  // ⋋
    SymbolEntry{"rightthreetimes", 0x22CC, AtomClass::Bin},  // ⋌
    SymbolEntry{"curlywedge", 0x22CF, AtomClass::Bin},  // ⋏
    SymbolEntry{"curlyvee", 0x22CE, AtomClass::Bin},  // ⋎
    SymbolEntry{"boxplus", 0x229E, AtomClass::Bin},  // ⊞
    SymbolEntry{"boxminus", 0x229F, AtomClass::Bin},  // ⊟
    SymbolEntry{"boxtimes", 0x22A0, AtomClass::Bin},  // ⊠
    SymbolEntry{"boxdot", 0x22A1, AtomClass::Bin},  // ⊡
    SymbolEntry{"circledast", 0x229B, AtomClass::Bin},  // ⊛
    SymbolEntry{"circledcirc", 0x229A, AtomClass::Bin},  // ⊚
    SymbolEntry{"circleddash", 0x229D, AtomClass::Bin},  // ⊝
    SymbolEntry{"divideontimes", 0x22C7, AtomClass::Bin},  // ⋇
    SymbolEntry{"intercal", 0x22BA, AtomClass::Bin},  // ⊺
    SymbolEntry{"bigcirc", 0x25EF, AtomClass::Bin},  // ◯
    SymbolEntry{"lhd", 0x22B2, AtomClass::Bin},  // ⊲
    SymbolEntry{"rhd", 0x22B3, AtomClass::Bin},  // ⊳
    SymbolEntry{"unlhd", 0x22B4, AtomClass::Bin},  // ⊴
    SymbolEntry{"unrhd", 0x22B5, AtomClass::Bin},  // ⊵
    SymbolEntry{"centerdot", 0x22C5, AtomClass::Bin},  // ⋅
    // Rel (126)
    SymbolEntry{"doteqdot", 0x2251, AtomClass::Rel},  // ≑
    SymbolEntry{"Doteq", 0x2251, AtomClass::Rel},  // ≑
    SymbolEntry{"leftharpoonup", 0x21BC, AtomClass::Rel},  // ↼
    SymbolEntry{"leftharpoondown", 0x21BD, AtomClass::Rel},  // ↽
    SymbolEntry{"rightharpoonup", 0x21C0, AtomClass::Rel},  // ⇀
    SymbolEntry{"rightharpoondown", 0x21C1, AtomClass::Rel},  // ⇁
    SymbolEntry{"upharpoonleft", 0x21BF, AtomClass::Rel},  // ↿
    SymbolEntry{"upharpoonright", 0x21BE, AtomClass::Rel},  // ↾
    SymbolEntry{"downharpoonleft", 0x21C3, AtomClass::Rel},  // ⇃
    SymbolEntry{"downharpoonright", 0x21C2, AtomClass::Rel},  // ⇂
    SymbolEntry{"rightleftharpoons", 0x21CC, AtomClass::Rel},  // ⇌
    SymbolEntry{"leftrightharpoons", 0x21CB, AtomClass::Rel},  // ⇋
    SymbolEntry{"Uparrow", 0x21D1, AtomClass::Rel},  // ⇑
    SymbolEntry{"Downarrow", 0x21D3, AtomClass::Rel},  // ⇓
    SymbolEntry{"Updownarrow", 0x21D5, AtomClass::Rel},  // ⇕
    SymbolEntry{"longleftrightarrow", 0x27F7, AtomClass::Rel},  // ⟷
    SymbolEntry{"Longleftarrow", 0x27F8, AtomClass::Rel},  // ⟸
    SymbolEntry{"Longleftrightarrow", 0x27FA, AtomClass::Rel},  // ⟺
    SymbolEntry{"longmapsto", 0x27FC, AtomClass::Rel},  // ⟼
    SymbolEntry{"iff", 0x27FA, AtomClass::Rel},  // ⟺
    SymbolEntry{"implies", 0x27F9, AtomClass::Rel},  // ⟹
    SymbolEntry{"impliedby", 0x27F8, AtomClass::Rel},  // ⟸
    SymbolEntry{"leadsto", 0x219D, AtomClass::Rel},  // ↝
    SymbolEntry{"rightsquigarrow", 0x219D, AtomClass::Rel},  // ↝
    SymbolEntry{"leftleftarrows", 0x21C7, AtomClass::Rel},  // ⇇
    SymbolEntry{"rightrightarrows", 0x21C9, AtomClass::Rel},  // ⇉
    SymbolEntry{"leftrightarrows", 0x21C6, AtomClass::Rel},  // ⇆
    SymbolEntry{"rightleftarrows", 0x21C4, AtomClass::Rel},  // ⇄
    SymbolEntry{"upuparrows", 0x21C8, AtomClass::Rel},  // ⇈
    SymbolEntry{"downdownarrows", 0x21CA, AtomClass::Rel},  // ⇊
    SymbolEntry{"twoheadleftarrow", 0x219E, AtomClass::Rel},  // ↞
    SymbolEntry{"twoheadrightarrow", 0x21A0, AtomClass::Rel},  // ↠
    SymbolEntry{"leftarrowtail", 0x21A2, AtomClass::Rel},  // ↢
    SymbolEntry{"rightarrowtail", 0x21A3, AtomClass::Rel},  // ↣
    SymbolEntry{"looparrowleft", 0x21AB, AtomClass::Rel},  // ↫
    SymbolEntry{"looparrowright", 0x21AC, AtomClass::Rel},  // ↬
    SymbolEntry{"curvearrowleft", 0x21B6, AtomClass::Rel},  // ↶
    SymbolEntry{"curvearrowright", 0x21B7, AtomClass::Rel},  // ↷
    SymbolEntry{"circlearrowleft", 0x21BA, AtomClass::Rel},  // ↺
    SymbolEntry{"circlearrowright", 0x21BB, AtomClass::Rel},  // ↻
    SymbolEntry{"Lsh", 0x21B0, AtomClass::Rel},  // ↰
    SymbolEntry{"Rsh", 0x21B1, AtomClass::Rel},  // ↱
    SymbolEntry{"Lleftarrow", 0x21DA, AtomClass::Rel},  // ⇚
    SymbolEntry{"Rrightarrow", 0x21DB, AtomClass::Rel},  // ⇛
    SymbolEntry{"dashleftarrow", 0x21E0, AtomClass::Rel},  // ⇠
    SymbolEntry{"dashrightarrow", 0x21E2, AtomClass::Rel},  // ⇢
    SymbolEntry{"nleftarrow", 0x219A, AtomClass::Rel},  // ↚
    SymbolEntry{"nrightarrow", 0x219B, AtomClass::Rel},  // ↛
    SymbolEntry{"nleftrightarrow", 0x21AE, AtomClass::Rel},  // ↮
    SymbolEntry{"nLeftarrow", 0x21CD, AtomClass::Rel},  // ⇍
    SymbolEntry{"nRightarrow", 0x21CF, AtomClass::Rel},  // ⇏
    SymbolEntry{"nLeftrightarrow", 0x21CE, AtomClass::Rel},  // ⇎
    SymbolEntry{"multimap", 0x22B8, AtomClass::Rel},  // ⊸
    SymbolEntry{"leqslant", 0x2A7D, AtomClass::Rel},  // ⩽
    SymbolEntry{"geqslant", 0x2A7E, AtomClass::Rel},  // ⩾
    SymbolEntry{"leqq", 0x2266, AtomClass::Rel},  // ≦
    SymbolEntry{"geqq", 0x2267, AtomClass::Rel},  // ≧
    SymbolEntry{"lneqq", 0x2268, AtomClass::Rel},  // ≨
    SymbolEntry{"gneqq", 0x2269, AtomClass::Rel},  // ≩
    SymbolEntry{"lneq", 0x2A87, AtomClass::Rel},  // ⪇
    SymbolEntry{"gneq", 0x2A88, AtomClass::Rel},  // ⪈
    SymbolEntry{"eqslantless", 0x2A95, AtomClass::Rel},  // ⪕
    SymbolEntry{"eqslantgtr", 0x2A96, AtomClass::Rel},  // ⪖
    SymbolEntry{"lesssim", 0x2272, AtomClass::Rel},  // ≲
    SymbolEntry{"gtrsim", 0x2273, AtomClass::Rel},  // ≳
    SymbolEntry{"lessgtr", 0x2276, AtomClass::Rel},  // ≶
    SymbolEntry{"gtrless", 0x2277, AtomClass::Rel},  // ≷
    SymbolEntry{"lesseqgtr", 0x22DA, AtomClass::Rel},  // ⋚
    SymbolEntry{"gtreqless", 0x22DB, AtomClass::Rel},  // ⋛
    SymbolEntry{"lessdot", 0x22D6, AtomClass::Rel},  // ⋖
    SymbolEntry{"gtrdot", 0x22D7, AtomClass::Rel},  // ⋗
    SymbolEntry{"lll", 0x22D8, AtomClass::Rel},  // ⋘
    SymbolEntry{"ggg", 0x22D9, AtomClass::Rel},  // ⋙
    SymbolEntry{"nless", 0x226E, AtomClass::Rel},  // ≮
    SymbolEntry{"ngtr", 0x226F, AtomClass::Rel},  // ≯
    SymbolEntry{"nleq", 0x2270, AtomClass::Rel},  // ≰
    SymbolEntry{"ngeq", 0x2271, AtomClass::Rel},  // ≱
    SymbolEntry{"subsetneq", 0x228A, AtomClass::Rel},  // ⊊
    SymbolEntry{"supsetneq", 0x228B, AtomClass::Rel},  // ⊋
    SymbolEntry{"nsubseteq", 0x2288, AtomClass::Rel},  // ⊈
    SymbolEntry{"nsupseteq", 0x2289, AtomClass::Rel},  // ⊉
    SymbolEntry{"sqsubset", 0x228F, AtomClass::Rel},  // ⊏
    SymbolEntry{"sqsupset", 0x2290, AtomClass::Rel},  // ⊐
    SymbolEntry{"Subset", 0x22D0, AtomClass::Rel},  // ⋐
    SymbolEntry{"Supset", 0x22D1, AtomClass::Rel},  // ⋑
    SymbolEntry{"approxeq", 0x224A, AtomClass::Rel},  // ≊
    SymbolEntry{"backsim", 0x223D, AtomClass::Rel},  // ∽
    SymbolEntry{"backsimeq", 0x22CD, AtomClass::Rel},  // ⋍
    SymbolEntry{"eqsim", 0x2242, AtomClass::Rel},  // ≂
    SymbolEntry{"nsim", 0x2241, AtomClass::Rel},  // ≁
    SymbolEntry{"ncong", 0x2247, AtomClass::Rel},  // ≇
    SymbolEntry{"triangleq", 0x225C, AtomClass::Rel},  // ≜
    SymbolEntry{"circeq", 0x2257, AtomClass::Rel},  // ≗
    SymbolEntry{"eqcirc", 0x2256, AtomClass::Rel},  // ≖
    SymbolEntry{"bumpeq", 0x224F, AtomClass::Rel},  // ≏
    SymbolEntry{"Bumpeq", 0x224E, AtomClass::Rel},  // ≎
    SymbolEntry{"risingdotseq", 0x2253, AtomClass::Rel},  // ≓
    SymbolEntry{"fallingdotseq", 0x2252, AtomClass::Rel},  // ≒
    SymbolEntry{"coloneqq", 0x2254, AtomClass::Rel},  // ≔
    SymbolEntry{"eqqcolon", 0x2255, AtomClass::Rel},  // ≕
    SymbolEntry{"vDash", 0x22A8, AtomClass::Rel},  // ⊨
    SymbolEntry{"Vdash", 0x22A9, AtomClass::Rel},  // ⊩
    SymbolEntry{"Vvdash", 0x22AA, AtomClass::Rel},  // ⊪
    SymbolEntry{"nvdash", 0x22AC, AtomClass::Rel},  // ⊬
    SymbolEntry{"nvDash", 0x22AD, AtomClass::Rel},  // ⊭
    SymbolEntry{"smile", 0x2323, AtomClass::Rel},  // ⌣
    SymbolEntry{"frown", 0x2322, AtomClass::Rel},  // ⌢
    SymbolEntry{"between", 0x226C, AtomClass::Rel},  // ≬
    SymbolEntry{"pitchfork", 0x22D4, AtomClass::Rel},  // ⋔
    SymbolEntry{"varpropto", 0x221D, AtomClass::Rel},  // ∝
    SymbolEntry{"nmid", 0x2224, AtomClass::Rel},  // ∤
    SymbolEntry{"nparallel", 0x2226, AtomClass::Rel},  // ∦
    SymbolEntry{"vartriangleleft", 0x22B2, AtomClass::Rel},  // ⊲
    SymbolEntry{"vartriangleright", 0x22B3, AtomClass::Rel},  // ⊳
    SymbolEntry{"trianglelefteq", 0x22B4, AtomClass::Rel},  // ⊴
    SymbolEntry{"trianglerighteq", 0x22B5, AtomClass::Rel},  // ⊵
    SymbolEntry{"ntriangleleft", 0x22EA, AtomClass::Rel},  // ⋪
    SymbolEntry{"ntriangleright", 0x22EB, AtomClass::Rel},  // ⋫
    SymbolEntry{"precsim", 0x227E, AtomClass::Rel},  // ≾
    SymbolEntry{"succsim", 0x227F, AtomClass::Rel},  // ≿
    SymbolEntry{"preccurlyeq", 0x227C, AtomClass::Rel},  // ≼
    SymbolEntry{"succcurlyeq", 0x227D, AtomClass::Rel},  // ≽
    SymbolEntry{"curlyeqprec", 0x22DE, AtomClass::Rel},  // ⋞
    SymbolEntry{"curlyeqsucc", 0x22DF, AtomClass::Rel},  // ⋟
    SymbolEntry{"nprec", 0x2280, AtomClass::Rel},  // ⊀
    SymbolEntry{"nsucc", 0x2281, AtomClass::Rel},  // ⊁
});
// The count equals the per-class tallies written in the table (14 + 2 + 2 + 30 + 126). Adding or
// removing an entry means changing this number too, or the build stops.
static_assert(kExtensionSymbols.size() == 174);
// The build stops unless the sorted table is strictly ordered, which a repeated name would break.
// Repeated characters are allowed: Cap and doublecap share one. One character may even appear
// under two classes, as lhd (Bin) and vartriangleleft (Rel) do.
static_assert(strictly_sorted(kExtensionSymbols));

// Factors are fractions of the size: 0.16667 is 3/18, 0.22222 is 4/18 and enspace is half. At size
// 18 they give 3, 4 and 9. The name ">" is the command \>.
constexpr auto kExtensionSpaces = sorted_by_name(std::array{
    SpaceEntry{"thinspace", 0.16667f},  // as \,
    SpaceEntry{">", 0.22222f},          // as \:
    SpaceEntry{"enspace", 0.5f},
});
// Only the ordering is asserted here, with no count, so entries can be added without changing a
// number.
static_assert(strictly_sorted(kExtensionSpaces));

// Each old-style switch maps to one of the documented alphabet codes; \cal goes to the script
// alphabet.
constexpr auto kFontSwitches = sorted_by_name(std::array{
    AlphabetEntry{"rm", kRoman},
    AlphabetEntry{"it", kItalic},
    AlphabetEntry{"bf", kBold},
    AlphabetEntry{"sf", kSansSerif},
    AlphabetEntry{"tt", kMonospace},
    AlphabetEntry{"cal", kScript},
});
// Two switches with the same name would stop the build here.
static_assert(strictly_sorted(kFontSwitches));

// The variant Greek letters in the order of the bold italic block, which
// follows them after the partial sign at U+1D74F.
constexpr std::array<char32_t, 6> kGreekVariants = {0x03F5, 0x03D1, 0x03F0, 0x03D5, 0x03F1, 0x03D6};

}  // namespace

// Copies the character and class out of the table entry into a Symbol; a miss gives nothing, so
// the caller can move on to its next lookup.
std::optional<Symbol> find_extension_symbol(std::string_view name) {
    const auto* e = find_by_name(kExtensionSymbols, name);
    if (e == nullptr) return std::nullopt;
    return Symbol{e->character, e->atom_class};
}

// Returns the raw factor; multiplying it by the size is left to the caller.
std::optional<float> find_extension_space(std::string_view name) {
    const auto* e = find_by_name(kExtensionSpaces, name);
    if (e == nullptr) return std::nullopt;
    return e->factor;
}

// Returns only the alphabet code; nothing here records how long the switch lasts.
std::optional<int> find_font_switch(std::string_view name) {
    const auto* e = find_by_name(kFontSwitches, name);
    if (e == nullptr) return std::nullopt;
    return e->alphabet;
}

// Maps each character range by a fixed offset, and the checks run in order until one matches. 'C'
// becomes 0x1D468 + 2 = 0x1D46A and '7' becomes 0x1D7CE + 7 = 0x1D7D5. Lowercase omega (0x03C9,
// offset 0x18) becomes 0x1D74E, the slot just before the partial sign at 0x1D74F.
char32_t bold_symbol_char(char32_t c) {
    if (c >= U'A' && c <= U'Z') return 0x1D468 + (c - U'A');
    if (c >= U'a' && c <= U'z') return 0x1D482 + (c - U'a');
    if (c >= U'0' && c <= U'9') return 0x1D7CE + (c - U'0');
    // Lowercase alpha through omega is one contiguous range, so a single offset covers it.
    if (c >= 0x03B1 && c <= 0x03C9) return 0x1D736 + (c - 0x03B1);
    // U+03A2 is unassigned; its place in the math block holds another letter.
    if (c >= 0x0391 && c <= 0x03A9 && c != 0x03A2) return 0x1D6A8 + (c - 0x0391);
    // The variant letters are scattered in the Greek block, so they are found by position in
    // kGreekVariants. The second one, U+03D1, maps to 0x1D750 + 1 = 0x1D751.
    for (std::size_t i = 0; i < kGreekVariants.size(); ++i)
        if (kGreekVariants[i] == c) return 0x1D750 + char32_t(i);
    // Every other character comes back unchanged, including U+03A2, which no range above accepts.
    return c;
}

}  // namespace corvanth::math
