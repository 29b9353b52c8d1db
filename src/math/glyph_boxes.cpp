/*
 * Turns one character into a one-glyph layout box and decides which face draws it.
 * styled_glyph_box is the entry point. With the stix set, it maps the character to its styled code
 * point and draws it from the math face, or the secondary math face when that is the only one
 * mapping it. Otherwise sans_glyph_box tries the body face for the alphabet's weight and slant,
 * then the symbol face, then the math face. upright_run chains roman boxes, while text_run shapes
 * a whole string in the body face.
 */
#include "glyph_boxes.hpp"

#include <utility>

#include "extension_tables.hpp"
#include "shaping.hpp"
#include "utf8.hpp"
#include "vmetrics.hpp"

namespace corvanth::math {

namespace {

// A box of one nominal glyph drawn as text.
Layout one_glyph_box(const MathFont& face, std::uint32_t glyph, char32_t c, float size,
                     float italic, bool is_math) {
    Layout box;
    const float advance = face.advance(glyph, size);
    const GlyphBounds bounds = face.bounds(glyph, size);
    box.width = advance;
    box.height = max_metric(0.0f, bounds.ymax);
    box.depth = max_metric(0.0f, -bounds.ymin);
    box.italic = italic;
    // The glyph id is narrowed to 16 bits, the width of OpenType glyph ids.
    const MathGlyphRef ref{is_math, std::uint16_t(glyph), size};
    box.first_glyph = ref;
    box.last_glyph = ref;
    box.draws.push_back(
        Draw{Draw::Glyphs{single_glyph_run(face, glyph, advance, size, c), 0, 0}, std::nullopt});
    return box;
}

bool is_digit(char32_t c) { return c >= U'0' && c <= U'9'; }
bool is_latin(char32_t c) { return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z'); }
bool is_greek_lower(char32_t c) { return c >= 0x03B1 && c <= 0x03C9; }

// The "sans" set's choice for one character.
Layout sans_glyph_box(const EngineFaces& faces, char32_t c, int alphabet, float size) {
    bool bold = faces.bold;
    bool italic = false;
    bool to_symbol_or_math = false;
    // Default and italic slant, roman follows the set's own italic, bold is upright, and bold
    // italic and \boldsymbol are both bold and slanted; any other alphabet skips the body faces
    // and goes to place_char.
    switch (alphabet) {
        case kDefault:
        case kItalic: italic = true; break;
        case kRoman: italic = faces.italic; break;
        case kBold: bold = true, italic = false; break;
        case kBoldItalic:
        case kBoldSymbol: bold = true, italic = true; break;
        default: to_symbol_or_math = true; break;
    }
    if (!to_symbol_or_math) {
        std::optional<bool> upright_or_italic;  // set when the body face draws it
        if (is_math_letter(c)) {
            // \boldsymbol slants what the default alphabet slants.
            const bool slanted_alphabet =
                alphabet == kDefault || alphabet == kItalic || alphabet == kBoldSymbol;
            // In a slanted alphabet only Latin letters and lowercase Greek (U+03B1 to U+03C9)
            // slant, so any other math letter is drawn upright.
            upright_or_italic = slanted_alphabet ? (is_latin(c) || is_greek_lower(c)) : italic;
        } else if (is_digit(c) || is_body_symbol(c)) {
            upright_or_italic = false;
        }
        if (upright_or_italic) {
            const bool slant = *upright_or_italic;
            // Index slant + 2 × bold: 0 upright, 1 italic, 2 bold, 3 bold italic, the same order
            // body_face uses.
            const MathFont& body = *faces.body[std::size_t(slant) + 2 * std::size_t(bold)];
            if (auto box = plain_glyph_box(body, c, slant, size)) return std::move(*box);
            if (auto box = plain_glyph_box(*faces.symbol, c, false, size)) return std::move(*box);
            return math_glyph_box(faces, styled_char(c, alphabet), size);
        }
    }
    // Alphabets the body faces do not draw take place_char's code point, tried first in the symbol
    // face when it says so.
    const Placement placed = place_char(c, alphabet);
    if (placed.try_symbol_face) {
        if (auto box = plain_glyph_box(*faces.symbol, c, false, size)) return std::move(*box);
    }
    return math_glyph_box(faces, placed.code_point, size);
}

}  // namespace

GlyphRun single_glyph_run(const MathFont& face, std::uint32_t glyph, float advance, float size,
                          char32_t c) {
    GlyphRun run;
    run.glyphs.push_back(PositionedGlyph{std::uint16_t(glyph), 0, 0, advance, 0});
    append_utf8(run.text, c);
    run.font = face.font();
    run.size = size;
    return run;
}

Layout math_glyph_box(const EngineFaces& faces, char32_t c, float size) {
    const MathFont* face = faces.math.get();
    std::uint32_t glyph = face->glyph(c);
    // Glyph 0 means the math face lacks the character; the secondary face is used only when it
    // maps it, otherwise the math face's glyph 0 is drawn.
    if (glyph == 0 && faces.secondary) {
        if (const std::uint32_t secondary = faces.secondary->glyph(c); secondary != 0) {
            face = faces.secondary.get();
            glyph = secondary;
        }
    }
    // False when the secondary face supplied the glyph.
    const bool is_math = face == faces.math.get();
    return one_glyph_box(*face, glyph, c, size, face->italic(glyph, size), is_math);
}

std::optional<Layout> plain_glyph_box(const MathFont& face, char32_t c, bool italic, float size) {
    const std::uint32_t glyph = face.glyph(c);
    if (glyph == 0) return std::nullopt;
    float correction = 0;
    if (italic) {
        // The italic correction is how far the ink overhangs the advance: xmax 6.2 with advance
        // 5.8 gives 0.4, and ink inside the advance gives 0.
        correction = max_metric(0.0f, face.bounds(glyph, size).xmax - face.advance(glyph, size));
    }
    return one_glyph_box(face, glyph, c, size, correction, false);
}

Layout styled_glyph_box(const EngineFaces& faces, char32_t c, int alphabet, float size) {
    if (faces.stix) {
        // \boldsymbol maps through bold_symbol_char, and every other alphabet through styled_char.
        const char32_t styled = alphabet == kBoldSymbol ? bold_symbol_char(c) : styled_char(c, alphabet);
        return math_glyph_box(faces, styled, size);
    }
    return sans_glyph_box(faces, c, alphabet, size);
}

Layout upright_run(const EngineFaces& faces, std::u32string_view text, float size) {
    Hbuild row;
    for (const char32_t c : text) row.add(styled_glyph_box(faces, c, kRoman, size));
    return std::move(row).finish();
}

Layout text_run(const EngineFaces& faces, std::string_view text, float size) {
    const MathFont& face = body_face(faces);
    Layout box;
    // The height and depth come from the face's ascent and descent rather than the ink, so every
    // \text run in one face has the same height.
    GlyphRun run = shape_text(face.font(), text, size);
    box.width = total_advance(run);
    const VMetrics metrics = font_vmetrics(face.font(), size);
    box.height = metrics.ascent;
    box.depth = metrics.descent;
    box.draws.push_back(Draw{Draw::Glyphs{std::move(run), 0, 0}, std::nullopt});
    return box;
}

}  // namespace corvanth::math
