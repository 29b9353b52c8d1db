// Shaping one run in one face with HarfBuzz.
#include <stdexcept>

#include "face_cache.hpp"
#include "shaping.hpp"
#include "utf8.hpp"

namespace corvanth {

namespace {

// The script of the first character that is not Common, Inherited or Unknown;
// HarfBuzz's own guess would also take the language from the process locale.
hb_script_t guess_script(hb_buffer_t* buffer) {
    // Called before shaping, when each glyph info's codepoint field still holds a character rather
    // than a glyph index.
    hb_unicode_funcs_t* unicode = hb_buffer_get_unicode_funcs(buffer);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    for (unsigned i = 0; i < count; ++i) {
        const hb_script_t script = hb_unicode_script(unicode, info[i].codepoint);
        if (script != HB_SCRIPT_COMMON && script != HB_SCRIPT_INHERITED &&
            script != HB_SCRIPT_UNKNOWN)
            return script;
    }
    // With no real script, hb_script_get_horizontal_direction gives no direction and shape_text
    // falls back to left to right.
    return HB_SCRIPT_INVALID;
}

}  // namespace

float total_advance(const GlyphRun& run) {
    // Adding any advance to -0.0 gives that advance exactly, so only an empty run keeps -0.0; a
    // run of zero-width glyphs sums to +0.0.
    float sum = -0.0f;
    for (const PositionedGlyph& glyph : run.glyphs) sum += glyph.advance;
    return sum;
}

GlyphRun shape_text(const FontData& font, std::string_view text, float size,
                    TextDirection direction) {
    return shape_text(*parsed_face(font), font, text, size, direction);
}

GlyphRun shape_text(const ParsedFace& face, const FontData& font, std::string_view text,
                    float size, TextDirection direction) {
    if (!face.usable) throw std::runtime_error("invalid font data");
    HbBuffer buffer(hb_buffer_create());
    if (!hb_buffer_allocation_successful(buffer.get())) throw std::bad_alloc();

    // hb_buffer_add_utf8 takes an int length, so text longer than INT32_MAX bytes is cut at that
    // length rather than wrapping to a negative value.
    const int length = text.size() > std::size_t(INT32_MAX) ? INT32_MAX : int(text.size());
    // Clusters are the characters' byte offsets in text.
    hb_buffer_add_utf8(buffer.get(), text.data(), length, 0, length);
    if (!hb_buffer_allocation_successful(buffer.get())) throw std::bad_alloc();
    const hb_script_t script = guess_script(buffer.get());
    hb_direction_t hb_direction = direction == TextDirection::RightToLeft  ? HB_DIRECTION_RTL
                                  : direction == TextDirection::LeftToRight ? HB_DIRECTION_LTR
                                      : hb_script_get_horizontal_direction(script);
    // Covers FromScript with no real script, and a script that has no horizontal direction.
    if (hb_direction == HB_DIRECTION_INVALID) hb_direction = HB_DIRECTION_LTR;
    hb_buffer_set_script(buffer.get(), script);
    hb_buffer_set_direction(buffer.get(), hb_direction);
    hb_shape(face.font.get(), buffer.get(), nullptr, 0);
    // HarfBuzz reports failed growth through the buffer's allocation flag rather than through the
    // call, so each step that can grow the buffer is checked.
    if (!hb_buffer_allocation_successful(buffer.get())) throw std::bad_alloc();

    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer.get(), &count);
    // Both arrays have one entry per glyph, so count is written twice with the same value.
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer.get(), &count);
    // Font units to points: at size 12 with 1000 units per em the scale is 0.012, and an advance
    // of 500 becomes 6 points.
    const float scale = size / float(face.units_per_em);

    GlyphRun run;
    run.text = std::string(text);
    run.font = font;
    run.size = size;
    run.right_to_left = hb_direction == HB_DIRECTION_RTL;
    run.glyphs.reserve(count);
    float pen_x = 0.0f, pen_y = 0.0f;
    for (unsigned i = 0; i < count; ++i) {
        PositionedGlyph glyph;
        // After hb_shape the codepoint field holds the glyph index.
        glyph.glyph_id = static_cast<std::uint16_t>(info[i].codepoint);
        glyph.x = pen_x + float(pos[i].x_offset) * scale;
        // HarfBuzz measures y up and the scene measures y down, hence the negation; the pen
        // accumulates, so glyph positions continue from 0 in visual order.
        glyph.y = -(pen_y + float(pos[i].y_offset) * scale);
        glyph.advance = float(pos[i].x_advance) * scale;
        glyph.cluster = info[i].cluster;
        run.glyphs.push_back(glyph);
        pen_x += float(pos[i].x_advance) * scale;
        pen_y += float(pos[i].y_advance) * scale;
    }
    return run;
}

}  // namespace corvanth
