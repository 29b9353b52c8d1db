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
#include "pdf_objects.hpp"
#include "result.hpp"
#include "scene.hpp"

namespace corvanth::pdf {

class EmbeddedFont {
public:
    // nullopt when the bytes hold no usable face. The bytes are shared, not copied.
    static std::optional<EmbeddedFont> open(const FontData& font);

    // Records a use of `glyph` standing for `text` (empty for a glyph that
    // shares its text with the glyph before it). Returns true when the
    // document's Unicode map gives this glyph exactly `text`, so that no
    // replacement text is needed; the first non-empty text of a glyph is
    // the one it maps to.
    bool use_glyph(std::uint16_t glyph, std::string_view text);

    // The glyph's advance width in thousandths of an em (as written in /W).
    double width(std::uint16_t glyph);

    // Writes the font program, descriptor, CID font and ToUnicode map, and
    // the Type 0 font as object `number`. `tag` is the six-letter subset tag.
    Status write(ObjectTable& objects, std::uint32_t number, std::string_view tag) const;

    // A deterministic subset tag for the glyph set, varied by `salt`.
    std::string subset_tag(std::uint32_t salt) const;

private:
    struct Glyph {
        std::string text;
        bool has_text = false;
        double width = 0;
    };

    FontData font_;
    std::shared_ptr<hb_face_t> face_;
    std::shared_ptr<hb_font_t> hb_font_;
    double upem_ = 1000;
    bool cff_ = false;
    std::map<std::uint16_t, Glyph> glyphs_;

    Glyph& glyph(std::uint16_t id);
};

}  // namespace corvanth::pdf
