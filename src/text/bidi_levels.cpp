// Levels from FriBidi, the end-of-line part of rule L1 and rule L2.
#include "bidi_levels.hpp"

#include <fribidi.h>

#include <algorithm>
#include <climits>
#include <new>

namespace corvanth {

namespace {

// Everything below U+0590 (Latin, Greek, Cyrillic, Armenian, the combining
// marks) is left to right or neutral, so most labels are decided by one
// comparison per character.
constexpr char32_t kFirstRightToLeft = 0x0590;

bool removed_by_x9(FriBidiCharType type) { return FRIBIDI_IS_EXPLICIT_OR_BN(type); }

// White space and isolate controls at the end of a line go back to the
// paragraph level (the last part of rule L1, which FriBidi leaves to its
// line reordering); so do the characters X9 removes among them.
bool trails_at_paragraph_level(FriBidiCharType type) {
    return type == FRIBIDI_TYPE_WS || FRIBIDI_IS_ISOLATE(type) || removed_by_x9(type);
}

}  // namespace

bool is_bidi_control(char32_t c) {
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

bool needs_bidi(char32_t c) {
    if (c < kFirstRightToLeft) return false;
    const FriBidiCharType type = fribidi_get_bidi_type(c);
    if (FRIBIDI_IS_RTL(type) && FRIBIDI_IS_LETTER(type)) return true;
    return FRIBIDI_IS_EXPLICIT(type) || FRIBIDI_IS_ISOLATE(type) || is_bidi_control(c);
}

bool needs_bidi(std::span<const char32_t> text) {
    for (const char32_t c : text)
        if (needs_bidi(c)) return true;
    return false;
}

BidiLevels resolve_bidi_levels(std::span<const char32_t> text, ParagraphDirection direction) {
    BidiLevels result;
    const std::size_t n = text.size();
    result.paragraph = direction == ParagraphDirection::RightToLeft ? 1 : 0;
    result.levels.assign(n, result.paragraph);
    result.removed.assign(n, false);
    if (n == 0 || n > std::size_t(INT_MAX)) return result;

    const auto length = static_cast<FriBidiStrIndex>(n);
    std::vector<FriBidiChar> chars(text.begin(), text.end());
    std::vector<FriBidiCharType> types(n);
    std::vector<FriBidiBracketType> brackets(n);
    std::vector<FriBidiLevel> levels(n);
    fribidi_get_bidi_types(chars.data(), length, types.data());
    fribidi_get_bracket_types(chars.data(), length, types.data(), brackets.data());
    FriBidiParType base = direction == ParagraphDirection::LeftToRight    ? FRIBIDI_PAR_LTR
                          : direction == ParagraphDirection::RightToLeft ? FRIBIDI_PAR_RTL
                                                                          : FRIBIDI_PAR_ON;
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), length, &base,
                                            levels.data()) == 0)
        throw std::bad_alloc();
    result.paragraph = FRIBIDI_IS_RTL(base) ? 1 : 0;

    for (std::size_t i = n; i > 0 && trails_at_paragraph_level(types[i - 1]); --i)
        levels[i - 1] = result.paragraph;
    std::uint8_t previous = result.paragraph;
    for (std::size_t i = 0; i < n; ++i) {
        result.removed[i] = removed_by_x9(types[i]);
        result.levels[i] = result.removed[i] ? previous : static_cast<std::uint8_t>(levels[i]);
        previous = result.levels[i];
    }
    return result;
}

std::vector<std::size_t> visual_order(std::span<const std::uint8_t> levels) {
    std::vector<std::size_t> order(levels.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    if (levels.empty()) return order;
    const auto [lowest, highest] = std::minmax_element(levels.begin(), levels.end());
    const std::uint8_t lowest_odd = static_cast<std::uint8_t>(*lowest | 1);
    // From the highest level down to the lowest odd one, reverse every
    // maximal stretch at that level or above (rule L2). `order` holds items
    // in their current positions, so a stretch is found through the levels
    // of the items that stand there.
    for (int level = *highest; level >= lowest_odd; --level) {
        for (std::size_t i = 0; i < order.size();) {
            if (levels[order[i]] < level) {
                ++i;
                continue;
            }
            std::size_t end = i;
            while (end < order.size() && levels[order[end]] >= level) ++end;
            std::reverse(order.begin() + std::ptrdiff_t(i), order.begin() + std::ptrdiff_t(end));
            i = end;
        }
    }
    return order;
}

}  // namespace corvanth
