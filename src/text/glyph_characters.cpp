#include "glyph_characters.hpp"

#include <hb.h>

#include <memory>

#include "char_map.hpp"
#include "hb_face.hpp"

namespace corvanth {

namespace {

struct SetRelease {
    void operator()(hb_set_t* set) const { hb_set_destroy(set); }
};

}  // namespace

std::vector<char32_t> characters_of_glyphs(const FontData& font,
                                           std::span<const std::uint16_t> glyphs) {
    std::vector<char32_t> found(glyphs.size(), 0);
    const HbFace face = open_face(font);
    if (!face_is_usable(face.get())) return found;
    const CharMap map(face.get());
    std::size_t missing = 0;
    for (const std::uint16_t glyph : glyphs) missing += glyph != 0 ? 1 : 0;
    const std::unique_ptr<hb_set_t, SetRelease> characters(hb_set_create());
    hb_face_collect_unicodes(face.get(), characters.get());
    // In increasing order, so the first character found is the lowest. The
    // set is HarfBuzz's reading of the map; each character is checked
    // against ours.
    hb_codepoint_t c = HB_SET_VALUE_INVALID;
    while (missing > 0 && hb_set_next(characters.get(), &c)) {
        const std::uint32_t glyph = map.glyph_for(char32_t(c));
        if (glyph == 0) continue;
        for (std::size_t i = 0; i < glyphs.size(); ++i) {
            if (glyphs[i] == glyph && found[i] == 0) {
                found[i] = char32_t(c);
                --missing;
            }
        }
    }
    return found;
}

}  // namespace corvanth
