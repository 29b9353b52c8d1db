#include "svg_text.hpp"

#include <cmath>
#include <vector>

#include "bidi_levels.hpp"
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

}  // namespace

void write_text(std::string& body, const TextNode& node, const FontList& fonts) {
    if (!finite_glyph_positions(node)) return;
    for (const GlyphRun& run : node.runs) {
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
        const std::string* family = find_font_family(fonts, run.font);
        body += " font-family=\"'";
        body += family ? *family : std::string("sans-serif");
        body += "', sans-serif\" font-size=\"";
        append_shortest(body, run.size);
        body += "\" fill=\"";
        append_hex_color(body, node.color);
        body += '"';
        if (node.color.a != 255) {
            body += " opacity=\"";
            append_opacity(body, node.color.a);
            body += '"';
        }
        body += " xml:space=\"preserve\">";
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
