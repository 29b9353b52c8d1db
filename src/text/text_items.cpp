// Itemizing a line: levels from the bidirectional algorithm, scripts from
// HarfBuzz's Unicode data, and rule L2 applied to whole items.
#include "text_items.hpp"

#include <hb.h>

#include "bidi_levels.hpp"

namespace corvanth {

namespace {

// Each character's script, with Common and Inherited characters taking the
// script before them (the first real script for those at the start), so
// that spaces, digits, punctuation and marks never cut a run of one script.
std::vector<hb_script_t> resolved_scripts(std::span<const Utf8Char> chars) {
    std::vector<hb_script_t> scripts(chars.size(), HB_SCRIPT_COMMON);
    hb_script_t current = HB_SCRIPT_INVALID;
    std::size_t unresolved = 0;  // leading characters waiting for a real script
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const hb_script_t script = character_script(chars[i].code_point);
        if (is_real_script(script)) {
            if (current == HB_SCRIPT_INVALID)
                for (std::size_t k = 0; k < unresolved; ++k) scripts[k] = script;
            current = script;
        } else if (current == HB_SCRIPT_INVALID) {
            ++unresolved;
        }
        scripts[i] = current == HB_SCRIPT_INVALID ? HB_SCRIPT_COMMON : current;
    }
    return scripts;
}

std::vector<std::uint8_t> levels_of(std::span<const Utf8Char> chars) {
    std::u32string code_points;
    code_points.reserve(chars.size());
    for (const Utf8Char& c : chars) code_points.push_back(c.code_point);
    if (!needs_bidi(code_points)) return std::vector<std::uint8_t>(chars.size(), 0);
    return resolve_bidi_levels(code_points, ParagraphDirection::FirstStrong).levels;
}

}  // namespace

hb_script_t character_script(char32_t c) {
    if (c < 0x80)
        return ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') ? HB_SCRIPT_LATIN : HB_SCRIPT_COMMON;
    return hb_unicode_script(hb_unicode_funcs_get_default(), c);
}

bool is_real_script(hb_script_t script) {
    return script != HB_SCRIPT_COMMON && script != HB_SCRIPT_INHERITED &&
           script != HB_SCRIPT_UNKNOWN && script != HB_SCRIPT_INVALID;
}

std::vector<TextItem> itemize(std::span<const Utf8Char> chars, std::span<const std::size_t> faces) {
    const std::vector<std::uint8_t> levels = levels_of(chars);
    const std::vector<hb_script_t> scripts = resolved_scripts(chars);
    std::vector<TextItem> logical;
    hb_script_t item_script = HB_SCRIPT_INVALID;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const std::size_t end = chars[i].offset + chars[i].length;
        if (!logical.empty() && logical.back().face == faces[i] &&
            logical.back().level == levels[i] && item_script == scripts[i]) {
            logical.back().end = end;
            continue;
        }
        logical.push_back({chars[i].offset, end, faces[i], levels[i]});
        item_script = scripts[i];
    }
    std::vector<std::uint8_t> item_levels;
    item_levels.reserve(logical.size());
    for (const TextItem& item : logical) item_levels.push_back(item.level);
    std::vector<TextItem> visual;
    visual.reserve(logical.size());
    for (const std::size_t k : visual_order(item_levels)) visual.push_back(logical[k]);
    return visual;
}

}  // namespace corvanth
