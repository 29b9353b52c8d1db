#include "svg_text.hpp"

#include <hb.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "bidi_levels.hpp"
#include "glyph_characters.hpp"
#include "glyph_outline.hpp"
#include "hb_face.hpp"
#include "path_data.hpp"
#include "shaping.hpp"
#include "svg_escape.hpp"
#include "svg_number.hpp"
#include "utf8.hpp"

namespace corvanth::svg {

namespace {

bool finite_glyph_positions(const TextNode& node) {
    if (!(std::isfinite(node.x) && std::isfinite(node.y))) return false;
    for (const GlyphRun& run : node.runs) {
        if (!std::isfinite(node.x + run.origin_x)) return false;
        for (const PositionedGlyph& glyph : run.glyphs)
            if (!(std::isfinite(node.x + glyph.x) && std::isfinite(node.y + glyph.y) &&
                  std::isfinite(glyph.advance)))
                return false;
    }
    return true;
}

// The byte offsets of the characters the text content keeps: those XML can
// carry, less the direction controls, which would steer the viewer's own
// bidi and draw nothing anyway.
std::vector<std::size_t> written_characters(const std::string& text) {
    std::vector<std::size_t> offsets;
    for_each_utf8_char(text, [&](const Utf8Char& c) {
        if (dropped_length_at(text, c.offset) == 0 && !is_bidi_control(c.code_point))
            offsets.push_back(c.offset);
    });
    return offsets;
}

// The glyphs of the written characters (a glyph belongs to the character
// its cluster starts at), when the i-th of them is the i-th written
// character's only glyph for every i; else nothing.
std::vector<const PositionedGlyph*> glyph_per_character(const GlyphRun& run,
                                                        const std::vector<std::size_t>& characters) {
    std::vector<const PositionedGlyph*> kept;
    kept.reserve(characters.size());
    for (const PositionedGlyph& glyph : run.glyphs) {
        if (kept.size() < characters.size() && glyph.cluster == characters[kept.size()])
            kept.push_back(&glyph);
        else if (dropped_length_at(run.text, glyph.cluster) == 0 &&
                 !is_bidi_control(decode_utf8_at(run.text, glyph.cluster).code_point))
            return {};
    }
    if (kept.size() != characters.size()) return {};
    return kept;
}

void append_positions(std::string& body, const TextNode& node,
                      const std::vector<const PositionedGlyph*>& glyphs) {
    body += "<text x=\"";
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        if (i > 0) body += ' ';
        append_f3(body, node.x + glyphs[i]->x);
    }
    body += "\" y=\"";
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        if (i > 0) body += ' ';
        append_f3(body, node.y + glyphs[i]->y);
    }
    body += '"';
}

void append_centred(std::string& body, const TextNode& node, const GlyphRun& run) {
    body += "<text x=\"";
    append_f3(body, node.x + run.origin_x + double(total_advance(run)) / 2.0);
    body += "\" y=\"";
    append_f3(body, node.y);
    body += "\" text-anchor=\"middle\" direction=\"";
    body += run.right_to_left ? "rtl" : "ltr";
    body += "\" unicode-bidi=\"bidi-override\"";
}

void append_content(std::string& body, const std::string& text,
                    const std::vector<std::size_t>& characters) {
    std::size_t from = 0;  // start of the stretch not yet written
    std::size_t expected = 0;
    for (const std::size_t offset : characters) {
        if (offset != expected) {
            append_escaped_text(body, std::string_view(text).substr(from, expected - from));
            from = offset;
        }
        expected = offset + decode_utf8_at(text, offset).length;
    }
    append_escaped_text(body, std::string_view(text).substr(from, expected - from));
}

// ` fill="{hex}"` and, for a colour that is not opaque, its opacity under
// the attribute name given.
void append_fill(std::string& body, Color color, const char* opacity_name) {
    body += " fill=\"";
    append_hex_color(body, color);
    body += '"';
    if (color.a == 255) return;
    body += ' ';
    body += opacity_name;
    body += "=\"";
    append_opacity(body, color.a);
    body += '"';
}

// The attributes every text element of a run carries, and the end of its
// start tag.
void append_run_style(std::string& body, const TextNode& node, const GlyphRun& run,
                      const FontList& fonts) {
    const std::string* family = find_font_family(fonts, run.font);
    body += " font-family=\"'";
    body += family ? *family : std::string("sans-serif");
    body += "', sans-serif\" font-size=\"";
    append_shortest(body, run.size);
    body += '"';
    append_fill(body, node.color, "opacity");
    body += " xml:space=\"preserve\">";
}

// A character that stands alone in a text element and draws a glyph: not
// white space, a control, a direction control or one XML cannot carry.
bool writable_alone(char32_t c) {
    if (c <= 0x20 || (c >= 0x7F && c <= 0xA0) || is_bidi_control(c)) return false;
    std::string text;
    append_utf8(text, c);
    return dropped_length_at(text, 0) == 0;
}

// The parts of a stretched glyph: each part that a character of the font
// draws is written as that character at the part's place, the others as
// their outlines, since no text reaches a glyph without a character.
void write_assembled(std::string& body, const TextNode& node, const GlyphRun& run,
                     const FontList& fonts) {
    std::vector<std::uint16_t> distinct;
    for (const PositionedGlyph& glyph : run.glyphs)
        if (std::find(distinct.begin(), distinct.end(), glyph.glyph_id) == distinct.end())
            distinct.push_back(glyph.glyph_id);
    std::vector<char32_t> characters = characters_of_glyphs(run.font, distinct);
    for (char32_t& c : characters)
        if (!writable_alone(c)) c = 0;
    const auto character_of = [&](std::uint16_t glyph) {
        return characters[std::size_t(std::find(distinct.begin(), distinct.end(), glyph) - distinct.begin())];
    };

    std::vector<const PositionedGlyph*> as_text;
    PathData outlines;
    HbFace face = open_face(run.font);
    HbFont font(hb_font_create(face.get()));
    const double k = double(run.size) / double(std::max<unsigned>(1, hb_face_get_upem(face.get())));
    for (const PositionedGlyph& glyph : run.glyphs) {
        if (character_of(glyph.glyph_id) != 0) {
            as_text.push_back(&glyph);
        } else {
            append_glyph_path(outlines, font.get(), glyph.glyph_id, node.x + glyph.x, node.y + glyph.y, k);
        }
    }
    if (!outlines.empty()) {
        body += "<path d=\"";
        append_path_data(body, outlines);
        body += '"';
        append_fill(body, node.color, "fill-opacity");
        body += "/>\n";
    }
    // One element per part: every reader takes a single position, and not
    // every reader takes lists of them (librsvg sets the rest of the text
    // on from the first).
    for (const PositionedGlyph* glyph : as_text) {
        append_positions(body, node, {glyph});
        append_run_style(body, node, run, fonts);
        std::string content;
        append_utf8(content, character_of(glyph->glyph_id));
        append_escaped_text(body, content);
        body += "</text>\n";
    }
}

}  // namespace

void write_text(std::string& body, const TextNode& node, const FontList& fonts) {
    if (!finite_glyph_positions(node)) return;
    for (const GlyphRun& run : node.runs) {
        if (run.assembled) {
            write_assembled(body, node, run, fonts);
            continue;
        }
        const std::vector<std::size_t> characters = written_characters(run.text);
        if (run.glyphs.empty() || characters.empty()) continue;
        // A right-to-left run is never placed per character: the viewer
        // would not mirror its brackets.
        const std::vector<const PositionedGlyph*> glyphs =
            run.right_to_left ? std::vector<const PositionedGlyph*>{}
                              : glyph_per_character(run, characters);
        if (!glyphs.empty())
            append_positions(body, node, glyphs);
        else
            append_centred(body, node, run);
        append_run_style(body, node, run, fonts);
        // A run written whole also carries its direction as an override in
        // the text itself: readers that take no bidi attributes (Inkscape)
        // still run the characters the way the run was shaped.
        if (glyphs.empty()) body += run.right_to_left ? "\u202E" : "\u202D";
        append_content(body, run.text, characters);
        if (glyphs.empty()) body += "\u202C";
        body += "</text>\n";
    }
}

}  // namespace corvanth::svg
