// One embedded font of a PDF document: the glyphs drawn with it and the text
// each stands for, written at the end as a Type 0 font over a subset
// (hb-subset, glyph ids kept) with widths and a ToUnicode map.
#pragma once

#include <hb.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "hb_face.hpp"
#include "pdf_glyph_codes.hpp"
#include "pdf_objects.hpp"
#include "result.hpp"
#include "scene.hpp"

namespace corvanth::pdf {

class EmbeddedFont {
public:
    // nullopt when the bytes hold no usable face. The bytes are shared, not copied.
    static std::optional<EmbeddedFont> open(const FontData& font);

    // Records a use of `glyph` standing for `text` (empty: for nothing) and
    // returns the character code that shows it, with the font's Unicode map
    // giving that code exactly `text`; nullopt when no code can (the glyph
    // stands for other text elsewhere and the font's codes are its glyph
    // ids): the glyph is then shown with its id as code, and the caller
    // needs replacement text.
    std::optional<std::uint16_t> use_glyph(std::uint16_t glyph, std::string_view text);

    // The font's own glyph for a character, 0 when it has none.
    std::uint32_t nominal_glyph(char32_t c) const;

    // The glyph's advance width in thousandths of an em (as written in /W).
    double width(std::uint16_t glyph);

    // Writes the font program, descriptor, CID font and ToUnicode map, and
    // the Type 0 font as object `number`. `tag` is the six-letter subset tag.
    Status write(ObjectTable& objects, std::uint32_t number, std::string_view tag) const;

    // A deterministic subset tag for the glyph set, varied by `salt`.
    std::string subset_tag(std::uint32_t salt) const;

private:
    struct Glyph {
        double width = 0;
    };

    FontData font_;
    std::shared_ptr<hb_face_t> face_;
    std::shared_ptr<hb_font_t> hb_font_;
    double upem_ = 1000;
    bool cff_ = false;
    std::map<std::uint16_t, Glyph> glyphs_;
    GlyphCodes codes_{0, false};

    Glyph& glyph(std::uint16_t id);
};

}  // namespace corvanth::pdf
