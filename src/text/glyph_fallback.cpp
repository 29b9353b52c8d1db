// Which characters a face lacks, and the split of a string among the primary
// face and the fallback faces.
#include <algorithm>
#include <memory>

#include "face_cache.hpp"
#include "shaping.hpp"
#include "utf8.hpp"

namespace corvanth {

namespace {

// One face opened for character lookups; a face that does not parse has none.
class FaceCoverage {
public:
    explicit FaceCoverage(const FontData& font) : face_(parsed_face(font)) {}
    bool has(char32_t c) const { return face_->char_map && face_->char_map->has(c); }

private:
    std::shared_ptr<const ParsedFace> face_;
};

void add_distinct(std::vector<char32_t>& list, char32_t c) {
    if (std::find(list.begin(), list.end(), c) == list.end()) list.push_back(c);
}

std::vector<char32_t> missing_from(const FaceCoverage& face, std::string_view text) {
    std::vector<char32_t> missing;
    for_each_utf8_char(text, [&](const Utf8Char& c) {
        if (!is_whitespace_or_control(c.code_point) && !face.has(c.code_point))
            add_distinct(missing, c.code_point);
    });
    return missing;
}

struct Stretch {
    std::size_t begin, end;  // byte range in the text
    std::size_t face;        // 0 the primary face, k the k-th fallback
};

// Step 2 and 3 of the split: a face number per character, consecutive equal
// numbers joined into stretches.
std::vector<Stretch> split_by_face(const FaceCoverage& primary,
                                   const std::vector<FontData>& fallbacks, std::string_view text) {
    // Fallback faces are opened only when a character needs them.
    std::vector<std::unique_ptr<FaceCoverage>> opened(fallbacks.size());
    const auto fallback_has = [&](std::size_t k, char32_t c) {
        if (!opened[k]) opened[k] = std::make_unique<FaceCoverage>(fallbacks[k]);
        return opened[k]->has(c);
    };
    std::vector<Stretch> stretches;
    std::size_t previous = 0;
    for_each_utf8_char(text, [&](const Utf8Char& c) {
        std::size_t face = previous;
        if (!is_whitespace_or_control(c.code_point)) {
            face = 0;
            if (!primary.has(c.code_point))
                for (std::size_t k = 0; k < fallbacks.size(); ++k)
                    if (fallback_has(k, c.code_point)) {
                        face = k + 1;
                        break;
                    }
        }
        if (!stretches.empty() && stretches.back().face == face)
            stretches.back().end = c.offset + c.length;
        else
            stretches.push_back({c.offset, c.offset + c.length, face});
        previous = face;
    });
    return stretches;
}

}  // namespace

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
    if (text.empty() || missing_from(primary_coverage, text).empty())
        return {shape_text(primary, text, size)};

    std::vector<GlyphRun> runs;
    float pen = 0.0f;
    for (const Stretch& stretch : split_by_face(primary_coverage, fallbacks, text)) {
        const FontData& face = stretch.face == 0 ? primary : fallbacks[stretch.face - 1];
        GlyphRun run = shape_text(face, text.substr(stretch.begin, stretch.end - stretch.begin), size);
        for (PositionedGlyph& glyph : run.glyphs) glyph.x += pen;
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
