// Which characters a face lacks, and the split of a string among the primary
// face and the fallback faces.
#include <algorithm>
#include <memory>
#include <span>

#include "bidi_levels.hpp"
#include "face_cache.hpp"
#include "shaping.hpp"
#include "text_items.hpp"
#include "utf8.hpp"

namespace corvanth {

namespace {

// One face opened for character lookups; a face that does not parse has none.
class FaceCoverage {
public:
    explicit FaceCoverage(const FontData& font) : face_(parsed_face(font)) {}
    bool has(char32_t c) const { return face_->char_map && face_->char_map->has(c); }
    const ParsedFace& face() const { return *face_; }

private:
    std::shared_ptr<const ParsedFace> face_;
};

void add_distinct(std::vector<char32_t>& list, char32_t c) {
    if (std::find(list.begin(), list.end(), c) == list.end()) list.push_back(c);
}

std::vector<char32_t> missing_from(const FaceCoverage& face, std::string_view text) {
    std::vector<char32_t> missing;
    for_each_utf8_char(text, [&](const Utf8Char& c) {
        if (!takes_previous_face(c.code_point) && !face.has(c.code_point))
            add_distinct(missing, c.code_point);
    });
    return missing;
}

// A face number per character (0 the primary face, k the k-th fallback):
// the primary face when it has the character, else the first fallback face
// that has it, else the primary (which draws its .notdef glyph); whitespace,
// controls and direction controls take the number of the character before
// them (0 at the start).
std::vector<std::size_t> face_numbers(const FaceCoverage& primary,
                                      const std::vector<FontData>& fallbacks,
                                      std::span<const Utf8Char> chars) {
    // Fallback faces are opened only when a character needs them.
    std::vector<std::unique_ptr<FaceCoverage>> opened(fallbacks.size());
    const auto fallback_has = [&](std::size_t k, char32_t c) {
        if (!opened[k]) opened[k] = std::make_unique<FaceCoverage>(fallbacks[k]);
        return opened[k]->has(c);
    };
    std::vector<std::size_t> faces(chars.size(), 0);
    std::size_t previous = 0;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const char32_t c = chars[i].code_point;
        std::size_t face = previous;
        if (!takes_previous_face(c)) {
            face = 0;
            if (!primary.has(c))
                for (std::size_t k = 0; k < fallbacks.size(); ++k)
                    if (fallback_has(k, c)) {
                        face = k + 1;
                        break;
                    }
        }
        faces[i] = previous = face;
    }
    return faces;
}

// Whether the primary face alone shapes the text as one run: it has every
// character, nothing is right to left and at most one script is written.
bool one_run_in_primary(const FaceCoverage& primary, std::string_view text) {
    hb_script_t written = HB_SCRIPT_INVALID;
    bool simple = true;
    for_each_utf8_char(text, [&](const Utf8Char& c) {
        const char32_t cp = c.code_point;
        if (!simple) return;
        if (needs_bidi(cp) || (!takes_previous_face(cp) && !primary.has(cp))) {
            simple = false;
            return;
        }
        const hb_script_t script = character_script(cp);
        if (!is_real_script(script)) return;
        if (written != HB_SCRIPT_INVALID && written != script) simple = false;
        written = script;
    });
    return simple;
}

}  // namespace

bool takes_previous_face(char32_t c) { return is_whitespace_or_control(c) || is_bidi_control(c); }

bool is_whitespace_or_control(char32_t c) {
    if (c <= 0x20 || (c >= 0x7F && c <= 0xA0)) return true;  // controls, space, U+0085, U+00A0
    if (c < 0x1680) return false;
    return c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

std::vector<char32_t> missing_glyphs(const FontData& font, std::string_view text) {
    return missing_from(FaceCoverage(font), text);
}

std::vector<GlyphRun> shape_with_fallback(const FontData& primary,
                                          const std::vector<FontData>& fallbacks, float size,
                                          std::string_view text) {
    const FaceCoverage primary_coverage(primary);
    if (text.empty() || one_run_in_primary(primary_coverage, text))
        return {shape_text(primary_coverage.face(), primary, text, size, TextDirection::FromScript)};

    std::vector<Utf8Char> chars;
    for_each_utf8_char(text, [&](const Utf8Char& c) { chars.push_back(c); });
    const std::vector<std::size_t> faces = face_numbers(primary_coverage, fallbacks, chars);
    std::vector<GlyphRun> runs;
    float pen = 0.0f;
    for (const TextItem& item : itemize(chars, faces)) {
        const FontData& face = item.face == 0 ? primary : fallbacks[item.face - 1];
        GlyphRun run = shape_text(face, text.substr(item.begin, item.end - item.begin), size,
                                  item.right_to_left() ? TextDirection::RightToLeft
                                                       : TextDirection::LeftToRight);
        for (PositionedGlyph& glyph : run.glyphs) glyph.x += pen;
        run.origin_x = pen;
        pen += total_advance(run);
        runs.push_back(std::move(run));
    }
    if (runs.empty()) runs.push_back(shape_text(primary, text, size));
    return runs;
}

std::vector<char32_t> missing_in_chain(const FontData& primary, const std::vector<FontData>& fallbacks,
                                       std::string_view text) {
    std::vector<char32_t> missing = missing_from(FaceCoverage(primary), text);
    if (missing.empty()) return missing;
    for (const FontData& fallback : fallbacks) {
        const FaceCoverage coverage(fallback);
        std::erase_if(missing, [&](char32_t c) { return coverage.has(c); });
        if (missing.empty()) break;
    }
    return missing;
}

}  // namespace corvanth
